/*
 * Plays video with Qt Multimedia behind the MediaPlayer interface. create() tries the installed
 * maker first and falls back to the Qt player when there is none or it returns null. QtMediaPlayer
 * passes commands straight on, turns Qt's signals into the interface's own, and works out its
 * status afresh at each call.
 */
#include "media/player/MediaPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMutex>
#include <QVideoSink>

namespace {

QMutex& makerMutex() {
    static QMutex m;
    return m;
}
MediaPlayer::Maker& makerSlot() {
    static MediaPlayer::Maker maker;
    return maker;
}

class QtMediaPlayer final : public MediaPlayer {
public:
    QtMediaPlayer() {
        // Sound only where there is a device to play it on.
        if (!QMediaDevices::audioOutputs().isEmpty()) {
            audio_ = new QAudioOutput(&player_);
            player_.setAudioOutput(audio_);
        }
        connect(&player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
            // At the end of the media, ended() goes out before statusChanged(), and status() still
            // reads Ready.
            if (s == QMediaPlayer::EndOfMedia) emit ended();
            if (s == QMediaPlayer::BufferedMedia || s == QMediaPlayer::BufferingMedia) {
                // Progress is held back here until the duration is known, since it is reported as
                // a fraction of it.
                if (player_.duration() > 0) emit bufferedChanged(player_.bufferProgress());
            }
            emit statusChanged();
        });
        connect(&player_, &QMediaPlayer::durationChanged, this, [this] { emit durationChanged(); });
        connect(&player_, &QMediaPlayer::bufferProgressChanged, this, [this](float p) { emit bufferedChanged(p); });
        // Listeners get no separate error signal; they call status(), which then reads Failed.
        connect(&player_, &QMediaPlayer::errorOccurred, this, [this] { emit statusChanged(); });
    }
    ~QtMediaPlayer() override {
        // Playback stops and the output is dropped before the members are destroyed, so no frame
        // is sent to a sink that belongs to someone else.
        player_.stop();
        player_.setVideoOutput(nullptr);
        player_.setSource(QUrl());
    }
    void setSource(const QUrl& source) override { player_.setSource(source); }
    void play() override { player_.play(); }
    void pause() override { player_.pause(); }
    void seek(qint64 ms) override { player_.setPosition(ms); }
    qint64 position() const override { return player_.position(); }
    qint64 duration() const override { return player_.duration(); }
    Status status() const override {
        // An error outranks the media status: a video that had loaded and then failed is Failed,
        // not Ready.
        if (player_.error() != QMediaPlayer::NoError || player_.mediaStatus() == QMediaPlayer::InvalidMedia)
            return Status::Failed;
        switch (player_.mediaStatus()) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::EndOfMedia: return Status::Ready;
        // No media, loading and stalled all land here, so a stall in mid-play turns Ready back
        // into Loading.
        default: return Status::Loading;
        }
    }
    void setVideoSink(QVideoSink* sink) override { player_.setVideoSink(sink); }

private:
    QMediaPlayer player_;
    QAudioOutput* audio_ = nullptr;
};

}  // namespace

std::unique_ptr<MediaPlayer> MediaPlayer::create() {
    Maker maker;
    {
        // The maker is copied under the lock and called outside it. QMutex is not recursive, so a
        // maker calling create() or installMaker() would otherwise deadlock.
        QMutexLocker lock(&makerMutex());
        maker = makerSlot();
    }
    if (maker)
        if (auto player = maker()) return player;
    return std::make_unique<QtMediaPlayer>();
}

void MediaPlayer::installMaker(Maker maker) {
    QMutexLocker lock(&makerMutex());
    makerSlot() = std::move(maker);
}
