#pragma once
// Where the scanner's pictures come from: the camera's preview frames (through a video sink on
// the camera device; the null device when the machine has none), or a picture file shown as
// if the camera held it (a picture repeated while started, for trying the scanner without a
// camera and for tests). Frames arrive on the main thread.

#include "foundation/Timer.h"
#include "media/picker/CameraDevice.h"

#include <QImage>
#include <QObject>
#include <memory>

class QVideoSink;

class FrameSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The machine reports a camera at all, and this source can give pictures.
    virtual bool hasCameraSource() const = 0;
    virtual bool isUsable() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual bool hasTorch() const { return false; }
    virtual void setTorch(bool) {}

signals:
    void frameArrived(const QImage& frame);
};

class CameraFrameSource final : public FrameSource {
    Q_OBJECT
public:
    explicit CameraFrameSource(std::unique_ptr<CameraDevice> device, QObject* parent = nullptr);
    ~CameraFrameSource() override;

    bool hasCameraSource() const override;
    bool isUsable() const override { return device_->isAvailable(); }
    void start() override;
    void stop() override;
    bool isRunning() const override { return running_; }
    bool hasTorch() const override { return device_->hasTorch(); }
    void setTorch(bool on) override { device_->setTorch(on); }

private:
    std::unique_ptr<CameraDevice> device_;
    QVideoSink* sink_;
    bool running_ = false;
};

// A still picture as frames: one at start, then one every `interval` while running.
class PictureFrameSource final : public FrameSource {
    Q_OBJECT
public:
    PictureFrameSource(QImage picture, std::shared_ptr<TimerFactory> timers,
                       std::chrono::milliseconds interval = std::chrono::milliseconds(300), QObject* parent = nullptr);

    bool hasCameraSource() const override { return true; }
    bool isUsable() const override { return !picture_.isNull(); }
    void start() override;
    void stop() override;
    bool isRunning() const override { return running_; }

private:
    QImage picture_;
    std::unique_ptr<Timer> timer_;
    std::chrono::milliseconds interval_;
    bool running_ = false;
};
