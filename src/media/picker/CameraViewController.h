#pragma once
// Our own camera screen, presented full screen: the preview, a shutter (photo) or a record
// button (video) and a cancel button. Without a camera it says so and its buttons do nothing.

#include "media/picker/CameraDevice.h"
#include "shell/navigation/BaseViewController.h"

#include <functional>
#include <memory>

class CameraViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(bool videoMode READ videoMode CONSTANT)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)

public:
    struct Result {
        std::function<void(const QImage& photo)> photo;
        std::function<void(const QString& path)> video;
    };
    // videoRecordingPath: where a recording goes (video mode only).
    CameraViewController(std::unique_ptr<CameraDevice> device, bool videoMode, QString videoRecordingPath,
                         Result result);
    ~CameraViewController() override;

    bool available() const { return device_->isAvailable(); }
    bool videoMode() const { return videoMode_; }
    bool recording() const { return device_->isRecording(); }

    // The preview's sink (a QVideoSink of the view's VideoOutput).
    Q_INVOKABLE void attachVideoSink(QObject* sink);
    // Photo mode: takes the photo. Video mode: starts, or stops and hands over, the recording.
    Q_INVOKABLE void shutter();
    Q_INVOKABLE void cancel();

    void viewDidAppear() override;
    void viewWillDisappear() override;
    CameraDevice* device() const { return device_.get(); }

signals:
    void recordingChanged();

private:
    std::unique_ptr<CameraDevice> device_;
    bool videoMode_;
    QString recordingPath_;
    Result result_;
};
