#pragma once
// The audio layer of the chat: the voice recorder (16-bit mono PCM at 8000 Hz into a CAF file of
// its own), the voice player (a WAV's PCM to the output device), the short-sound player of the
// tones and the microphone check, over one of three back ends:
//   qt    Qt Multimedia (QAudioSource, QAudioSink, QSoundEffect);
//   null  no device: the recorder cannot record (as if access were refused), the player ends at
//         once with an error, sounds are silent;
//   fake  scripted PCM and recorded output, for tests and headless runs.
// IMCLIENT_AUDIO=qt|null|fake chooses; without it the Qt back end is used when the machine has an
// audio device, else the null one.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QFile;

namespace chat::audio {

inline constexpr int kSampleRate = 8000;

// A source of 16-bit mono PCM at 8000 Hz.
class PcmInput {
public:
    virtual ~PcmInput() = default;
    // Opens the device and starts delivering PCM on the main thread; false when it cannot.
    virtual bool start(std::function<void(const QByteArray& pcm)> deliver) = 0;
    virtual void stop() = 0;
};

// Records into a CAF file: "caff", a "desc" chunk (linear PCM, 8000 Hz, 1 channel, 16 bits,
// little-endian) and a "data" chunk whose size is written when the recording ends. The device is
// opened only by record(); the limit is counted in samples.
class VoiceRecorder : public QObject {
    Q_OBJECT
public:
    explicit VoiceRecorder(std::unique_ptr<PcmInput> input, QObject* parent = nullptr);
    ~VoiceRecorder() override;

    // Starts recording into the file for at most maxSeconds (none when not above 0); false when
    // the file cannot be made or the device cannot be opened.
    bool record(const QString& path, double maxSeconds);
    // Ends the recording (the file is complete afterwards); nothing when not recording.
    void stop();
    bool isRecording() const { return recording_; }
    // The level of the last PCM in decibels, -160 to 0 (-160 when silent or not recording).
    double averagePower() const { return recording_ ? power_ : -160.0; }
    // Seconds recorded so far.
    double currentTime() const { return double(samples_) / kSampleRate; }
    QString path() const { return path_; }

signals:
    // The recording ended by itself: at its limit (true) or on a file write failure (false).
    void finished(bool successfully);

private:
    void take(const QByteArray& pcm);
    bool finishFile();

    std::unique_ptr<PcmInput> input_;
    std::unique_ptr<QFile> file_;
    QString path_;
    bool recording_ = false;
    qint64 samples_ = 0;
    qint64 maxSamples_ = 0;
    double power_ = -160.0;
};

// Plays a WAV file's PCM.
class VoicePlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts playing; false (after finished(false, error)) when nothing can play.
    virtual bool play(const QByteArray& wav) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // The last play ended because the machine has no audio output (a state of its own: the user
    // is told so, unlike a file that does not play).
    bool noOutputDevice() const { return noOutputDevice_; }

protected:
    // Ends the play: no output device.
    void failNoOutputDevice() {
        noOutputDevice_ = true;
        emit finished(false, QStringLiteral("no audio output"));
    }

signals:
    // Played to the end (true), or ended by an error (false, with its text). Not after stop().
    void finished(bool successfully, const QString& error);

private:
    bool noOutputDevice_ = false;
};

// Plays a sound of the application (":/sounds/<name>.wav") once; as an alert where the device
// can also vibrate.
class ShortSoundPlayer {
public:
    virtual ~ShortSoundPlayer() = default;
    virtual void play(const QString& name, bool alert) = 0;
};

// Qt 6.4 has no permission interface: access counts as granted while an input device exists.
class MicrophoneAccess {
public:
    virtual ~MicrophoneAccess() = default;
    virtual bool granted() const = 0;
    // Whether the machine has an input device at all (no device is not a refusal).
    virtual bool present() const { return true; }
};

class AudioBackend {
public:
    enum class Kind { Qt, Null, Fake };
    virtual ~AudioBackend() = default;
    virtual Kind kind() const = 0;
    virtual std::unique_ptr<PcmInput> makeInput() = 0;
    virtual std::unique_ptr<VoicePlayer> makePlayer() = 0;
    virtual ShortSoundPlayer& sounds() = 0;
    virtual MicrophoneAccess& microphone() = 0;

    std::unique_ptr<VoiceRecorder> makeRecorder() { return std::make_unique<VoiceRecorder>(makeInput()); }

    // The back end of the process, chosen on first use; install() replaces it (tests).
    static std::shared_ptr<AudioBackend> current();
    static void install(std::shared_ptr<AudioBackend> backend);
    static std::shared_ptr<AudioBackend> make(Kind kind);
    // "qt", "null", "fake", or empty for the machine's choice.
    static Kind kindFor(const QString& name);
};

// The fake back end: the test feeds PCM to the started inputs and finishes playback.
class FakeAudio : public AudioBackend {
public:
    FakeAudio();
    ~FakeAudio() override;
    Kind kind() const override { return Kind::Fake; }
    std::unique_ptr<PcmInput> makeInput() override;
    std::unique_ptr<VoicePlayer> makePlayer() override;
    ShortSoundPlayer& sounds() override { return sounds_; }
    MicrophoneAccess& microphone() override { return microphone_; }

    // Delivers PCM to every started input.
    void feed(const QByteArray& pcm);
    // PCM of a constant tone of that amplitude (0 to 32767), the given milliseconds long.
    static QByteArray tone(int amplitude, int ms);
    int startedInputs() const;
    void setMicrophoneGranted(bool granted) { microphone_.grantedValue = granted; }
    // No input device: the microphone is absent (and so not granted).
    void setMicrophonePresent(bool present) { microphone_.presentValue = present; }
    // No output device: every player ends at once in the no-device state.
    void setOutputPresent(bool present);
    // Every WAV handed to a player, and the sounds played ("name" or "name!" for an alert).
    QList<QByteArray> played() const { return *played_; }
    QStringList soundsPlayed() const { return sounds_.names; }
    // Ends the playback of every playing fake player successfully.
    void finishPlayback();

    struct Sounds : ShortSoundPlayer {
        void play(const QString& name, bool alert) override { names.append(alert ? name + QLatin1Char('!') : name); }
        QStringList names;
    };
    struct Microphone : MicrophoneAccess {
        bool granted() const override { return presentValue && grantedValue; }
        bool present() const override { return presentValue; }
        bool grantedValue = true;
        bool presentValue = true;
    };
    struct State;

private:
    std::shared_ptr<State> state_;
    std::shared_ptr<QList<QByteArray>> played_ = std::make_shared<QList<QByteArray>>();
    Sounds sounds_;
    Microphone microphone_;
};

// The WAV's layout and PCM (any rate; 8 or 16 bits); rate 0 when it is no PCM WAV.
struct WavInfo {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    QByteArray pcm;
};
WavInfo readWav(const QByteArray& wav);

// The Qt back end (QtAudio.cpp).
std::shared_ptr<AudioBackend> makeQtAudio();
// Whether the machine has any audio device (input or output).
bool machineHasAudioDevice();

}  // namespace chat::audio
