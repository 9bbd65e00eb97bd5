/*
 * Feeds pictures to a listener through frameArrived, either from a camera device's video sink or
 * by repeating one still picture on a timer. In both sources running_ gates the frames, and a
 * second start while running does nothing.
 */
#include "media/qrcode/FrameSource.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

// A null device is replaced by NullCameraDevice, so device_ can be used without checks.
CameraFrameSource::CameraFrameSource(std::unique_ptr<CameraDevice> device, QObject* parent)
    : FrameSource(parent),
      device_(device ? std::move(device) : std::make_unique<NullCameraDevice>()),
      sink_(new QVideoSink(this)) {
    connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // A frame the sink delivers after stop is dropped.
        if (!running_ || !frame.isValid()) return;
        const QImage image = frame.toImage();
        if (!image.isNull()) emit frameArrived(image);
    });
}

CameraFrameSource::~CameraFrameSource() {
    device_->setVideoSink(nullptr);
    device_->stop();
}

bool CameraFrameSource::hasCameraSource() const { return device_->isAvailable() || !QMediaDevices::videoInputs().isEmpty(); }

void CameraFrameSource::start() {
    if (running_ || !device_->isAvailable()) return;
    running_ = true;
    device_->setVideoSink(sink_);
    device_->start();
}

void CameraFrameSource::stop() {
    if (!running_) return;
    running_ = false;
    device_->setTorch(false);
    device_->stop();
}

PictureFrameSource::PictureFrameSource(QImage picture, std::shared_ptr<TimerFactory> timers,
                                       std::chrono::milliseconds interval, QObject* parent)
    : FrameSource(parent), picture_(std::move(picture)), interval_(interval) {
    if (!timers) timers = TimerFactory::defaultFactory();
    timer_ = timers->createTimer([this] {
        if (running_) emit frameArrived(picture_);
    });
}

void PictureFrameSource::start() {
    if (running_ || picture_.isNull()) return;
    running_ = true;
    timer_->start(interval_, true);
    // The first frame goes out inside start, without waiting an interval, so a receiver must be
    // ready before it calls start.
    emit frameArrived(picture_);
}

void PictureFrameSource::stop() {
    running_ = false;
    timer_->stop();
}
