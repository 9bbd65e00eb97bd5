// The Qt Multimedia back end of the audio layer.
#include "chat/voice/AudioDevices.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QHash>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace chat::audio {
namespace {

// Playback brings only 8 or 16 bits here, as readWav() refuses the rest. WAV stores 8-bit samples
// unsigned, hence UInt8.
QAudioFormat voiceFormat(int rate, int channels, int bits) {
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return f;
}

class QtInput : public PcmInput {
public:
    ~QtInput() override { stop(); }
    bool start(std::function<void(const QByteArray&)> deliver) override {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) return false;
        source_ = std::make_unique<QAudioSource>(device, voiceFormat(kSampleRate, 1, 16));
        QIODevice* io = source_->start();
        // A source that failed to open is dropped, so a later stop() finds nothing to do.
        if (!io || source_->error() != QAudio::NoError) {
            source_.reset();
            return false;
        }
        // io belongs to the source and is also the connection's context, so resetting source_ ends
        // the delivery.
        QObject::connect(io, &QIODevice::readyRead, io, [io, deliver] { deliver(io->readAll()); });
        return true;
    }
    void stop() override {
        if (!source_) return;
        source_->stop();
        source_.reset();
    }

private:
    std::unique_ptr<QAudioSource> source_;
};

class QtPlayer : public VoicePlayer {
public:
    bool play(const QByteArray& wav) override {
        // The old sink has to be released before the buffer it reads from is refilled.
        stop();
        // Checked before the device, so bad data is reported as such even on a machine without
        // output.
        const WavInfo info = readWav(wav);
        if (info.rate == 0) {
            emit finished(false, QStringLiteral("not a WAV file"));
            return false;
        }
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            failNoOutputDevice();
            return false;
        }
        // QBuffer does not accept new data while it is open.
        buffer_.close();
        buffer_.setData(info.pcm);
        buffer_.open(QIODevice::ReadOnly);
        sink_ = std::make_unique<QAudioSink>(device, voiceFormat(info.rate, info.channels, info.bits));
        QPointer<QtPlayer> self(this);
        QObject::connect(sink_.get(), &QAudioSink::stateChanged, this, [self](QAudio::State state) {
            if (!self || !self->sink_) return;
            // Idle means the sink has used up the buffer, which is the normal end.
            if (state == QAudio::IdleState) {
                // Released before the signal, so a slot sees isPlaying() false and may start
                // another play.
                self->release();
                emit self->finished(true, QString());
            } else if (state == QAudio::StoppedState && self->sink_->error() != QAudio::NoError) {
                self->release();
                emit self->finished(false, QStringLiteral("audio output failed"));
            }
        });
        sink_->start(&buffer_);
        if (sink_->error() != QAudio::NoError) {
            release();
            emit finished(false, QStringLiteral("audio output failed"));
            return false;
        }
        return true;
    }
    void stop() override { release(); }
    bool isPlaying() const override { return sink_ != nullptr; }

private:
    // Ends playback without a signal: the sink is disconnected before stop(), whose state change
    // would otherwise reach the handler in play(). Deletion waits for the event loop, because this
    // also runs inside the sink's own stateChanged.
    void release() {
        if (!sink_) return;
        auto sink = std::move(sink_);
        sink->disconnect(this);
        sink->stop();
        sink.release()->deleteLater();
    }
    // The sink reads from this during the whole playback. Declared before sink_, it is destroyed
    // after it.
    QBuffer buffer_;
    std::unique_ptr<QAudioSink> sink_;
};

class QtSounds : public ShortSoundPlayer {
public:
    void play(const QString& name, bool alert) override {
        Q_UNUSED(alert);  // no vibration here
        // operator[] inserts a null entry for a new name, and the reference lets it be filled in
        // place, so each name gets one effect that later plays reuse.
        QSoundEffect*& effect = effects_[name];
        if (!effect) {
            effect = new QSoundEffect();
            effect->setSource(QUrl(QStringLiteral("qrc:/sounds/%1.wav").arg(name)));
        }
        effect->play();
    }
    ~QtSounds() override { qDeleteAll(effects_); }

private:
    QHash<QString, QSoundEffect*> effects_;
};

class QtMicrophone : public MicrophoneAccess {
public:
    bool granted() const override { return present(); }
    // Asked anew on each call, so a microphone plugged in later counts.
    bool present() const override { return !QMediaDevices::audioInputs().isEmpty(); }
};

class QtAudio : public AudioBackend {
public:
    Kind kind() const override { return Kind::Qt; }
    std::unique_ptr<PcmInput> makeInput() override { return std::make_unique<QtInput>(); }
    std::unique_ptr<VoicePlayer> makePlayer() override { return std::make_unique<QtPlayer>(); }
    ShortSoundPlayer& sounds() override { return sounds_; }
    MicrophoneAccess& microphone() override { return microphone_; }

private:
    QtSounds sounds_;
    QtMicrophone microphone_;
};

}  // namespace

std::shared_ptr<AudioBackend> makeQtAudio() { return std::make_shared<QtAudio>(); }

// One direction is enough: with speakers but no microphone the Qt back end is still chosen, and
// QtInput::start() returns false.
bool machineHasAudioDevice() {
    return !QMediaDevices::audioOutputs().isEmpty() || !QMediaDevices::audioInputs().isEmpty();
}

}  // namespace chat::audio
