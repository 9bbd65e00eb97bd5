#pragma once
// Video playback behind our own interface: the Qt Multimedia player (made only when a video is
// played), a null player for machines that cannot play (it never becomes ready), and the fakes of
// the tests. Times are milliseconds; a duration of 0 means not known yet.

#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

class QVideoSink;

class MediaPlayer : public QObject {
    Q_OBJECT
public:
    enum class Status { Loading, Ready, Failed };

    using QObject::QObject;

    virtual void setSource(const QUrl& source) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 ms) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual Status status() const = 0;
    virtual void setVideoSink(QVideoSink* sink) = 0;

    // The player the screens use: the Qt one unless replaced (tests; null restores it).
    static std::unique_ptr<MediaPlayer> create();
    using Maker = std::function<std::unique_ptr<MediaPlayer>()>;
    static void installMaker(Maker maker);

signals:
    void statusChanged();
    void durationChanged();
    // The part loaded, as a fraction of the duration.
    void bufferedChanged(double fraction);
    void ended();
};

class NullMediaPlayer final : public MediaPlayer {
    Q_OBJECT
public:
    using MediaPlayer::MediaPlayer;
    void setSource(const QUrl&) override {}
    void play() override {}
    void pause() override {}
    void seek(qint64) override {}
    qint64 position() const override { return 0; }
    qint64 duration() const override { return 0; }
    Status status() const override { return Status::Loading; }
    void setVideoSink(QVideoSink*) override {}
};
