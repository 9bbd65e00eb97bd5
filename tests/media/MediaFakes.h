/*
 * Lets media code run without a device, a system prompt or a dialog. A test sets the public fields
 * first, passes the fake to the code under test and then reads back what the fake recorded.
 * Permission and album answers arrive inside the call that asks for them, so results can be
 * checked as soon as it returns. The player sends its signals only when the test calls finish() or
 * ready().
 */
#pragma once
// Fakes of the media tools' seams: permissions, the album, the camera, the player, the photo
// library and the file sharer.

#include "media/picker/AlbumPicker.h"
#include "media/picker/CameraDevice.h"
#include "media/picker/PermissionHelper.h"
#include "media/player/MediaPlayer.h"
#include "media/preview/DocumentPreviewController.h"
#include "shell/media/MLImagePickerWrapper.h"
#include "shell/media/PhotoLibrary.h"

#include <QMap>
#include <QStringList>
#include <optional>

namespace mediatest {

class FakePermissions : public PermissionProvider {
public:
    // All three kinds start granted, so a test of the prompt must lower an entry first; request()
    // then overwrites that entry with the user's answer.
    QMap<Kind, Status> statuses{{Kind::Photos, Status::Granted},
                                {Kind::Camera, Status::Granted},
                                {Kind::Microphone, Status::Granted}};
    bool answer = false;  // what the user says when asked
    QList<Kind> asked;
    Status status(Kind kind) override { return statuses.value(kind); }
    void request(Kind kind, std::function<void(bool)> done) override {
        asked << kind;
        // The new status is stored before done runs, so a callback that reads status() already
        // sees the answer.
        statuses[kind] = answer ? Status::Granted : Status::Denied;
        done(answer);
        done(answer);  // a platform that answers twice is heard once
    }
};

class FakeAlbum : public AlbumPicker {
public:
    QStringList answer;
    bool cancels = false;
    int asked = 0;
    int lastMax = 0;
    bool lastGif = false;
    void pick(Kind, int maxCount, bool allowGif, BaseViewController*, Done done) override {
        ++asked;
        lastMax = maxCount;
        lastGif = allowGif;
        // A cancelled pick never calls done, but the count and the limits it was asked with are
        // still recorded.
        if (!cancels) done(answer);
    }
};

class FakeCamera : public CameraDevice {
public:
    bool available = true;
    int photos = 0;
    bool isAvailable() const override { return available; }
    void start() override {}
    void stop() override {}
    void setVideoSink(QVideoSink*) override {}
    // Counts the press and emits nothing, so no picture follows from it.
    void capturePhoto() override { ++photos; }
    void startRecording(const QString&) override {}
    void stopRecording() override {}
    bool isRecording() const override { return false; }
};

// Keeps what the picker hands over. The entries of images and tags match by index, as do those of
// gifs and gifSizes; the picture that comes with a video is dropped.
struct Delegate : MLImagePickerCompleteDelegate {
    QList<QImage> images;
    QStringList tags;
    QList<QByteArray> gifs;
    QList<QSizeF> gifSizes;
    QStringList videos;
    void processImagePickerComplete(const QImage& image, const QString& tag) override {
        images << image;
        tags << tag;
    }
    void processGifImagePickerComplete(const QByteArray& gif, double w, double h) override {
        gifs << gif;
        gifSizes << QSizeF(w, h);
    }
    void processVideoPickerComplete(const QString& path, const QImage&) override { videos << path; }
};

class FakePlayer : public MediaPlayer {
public:
    qint64 pos = 0;
    qint64 dur = 0;
    bool playing = false;
    QList<qint64> seeks;
    QUrl source;
    Status st = Status::Loading;
    void setSource(const QUrl& s) override { source = s; }
    void play() override { playing = true; }
    void pause() override { playing = false; }
    // The position jumps at once and is not clamped: with dur at 1000, seek(5000) makes position()
    // return 5000.
    void seek(qint64 ms) override {
        seeks << ms;
        pos = ms;
    }
    qint64 position() const override { return pos; }
    qint64 duration() const override { return dur; }
    Status status() const override { return st; }
    void setVideoSink(QVideoSink*) override {}
    // Only the signal is sent; playing, pos and st keep their values, so after play() the fake
    // still counts as playing.
    void finish() { emit ended(); }
    // Duration and status are set before the signal, because a slot may read both while it handles
    // statusChanged().
    void ready(qint64 duration) {
        dur = duration;
        st = Status::Ready;
        emit statusChanged();
    }
};

class FailingLibrary : public PhotoLibrary {
public:
    std::optional<QString> saveImage(const QImage&) override { return std::nullopt; }
    std::optional<QString> saveImageData(const QByteArray&, const QString&) override { return std::nullopt; }
    std::optional<QString> saveVideo(const QString&) override { return std::nullopt; }
};

class FakeSharer : public FileSharer {
public:
    QStringList shared;
    // The path is recorded whether or not the share is taken, so a refused share can be checked
    // too.
    bool takes = false;
    bool share(const QString& path) override {
        shared << path;
        return takes;
    }
};

}  // namespace mediatest
