/*
 * Connects the camera screen's buttons and its appearing and disappearing to a CameraDevice, and
 * hands the photo or recording to the callbacks in result_. Each callback is removed before it
 * runs, so it delivers once. A result does not close the screen here; only cancel() dismisses it.
 */
#include "media/picker/CameraViewController.h"

#include "foundation/MLXLanguageManager.h"

#include <QVideoSink>

CameraViewController::CameraViewController(std::unique_ptr<CameraDevice> device, bool videoMode,
                                           QString videoRecordingPath, Result result)
    : BaseViewController(QStringLiteral("CameraView"), QStringLiteral("Media")),
      device_(device ? std::move(device) : std::make_unique<NullCameraDevice>()),
      videoMode_(videoMode),
      recordingPath_(std::move(videoRecordingPath)),
      result_(std::move(result)) {
    setTitle(mlxTr(videoMode ? QStringLiteral("拍摄视频") : QStringLiteral("拍照")));
    navigationItem()->setBarHidden(true);
    connect(device_.get(), &CameraDevice::photoCaptured, this, [this](const QImage& image) {
        // A null image leaves the callback in place, so another press of the shutter can still
        // deliver a photo.
        if (image.isNull()) return;
        if (auto photo = std::exchange(result_.photo, nullptr)) photo(image);
    });
    connect(device_.get(), &CameraDevice::recordingFinished, this, [this](const QString& path) {
        emit recordingChanged();
        if (auto video = std::exchange(result_.video, nullptr)) video(path);
    });
}

CameraViewController::~CameraViewController() {
    device_->setVideoSink(nullptr);
    device_->stop();
}

// An object that is not a QVideoSink casts to null, which detaches the preview.
void CameraViewController::attachVideoSink(QObject* sink) { device_->setVideoSink(qobject_cast<QVideoSink*>(sink)); }

void CameraViewController::viewDidAppear() { device_->start(); }

void CameraViewController::viewWillDisappear() {
    // The recording is ended while the camera still runs; its path goes to the video callback
    // unless cancel() has emptied it.
    if (device_->isRecording()) device_->stopRecording();
    device_->stop();
}

void CameraViewController::shutter() {
    if (!device_->isAvailable()) return;
    if (!videoMode_) {
        device_->capturePhoto();
        return;
    }
    if (device_->isRecording())
        device_->stopRecording();
    else
        device_->startRecording(recordingPath_);
    // Right after a stop the device may still report recording, so the recordingFinished handler
    // emits this again.
    emit recordingChanged();
}

void CameraViewController::cancel() {
    // Emptied before the dismissal, since leaving the screen can end a running recording whose
    // path must then reach nobody.
    result_ = {};
    dismissViewControllerAnimated(true);
}
