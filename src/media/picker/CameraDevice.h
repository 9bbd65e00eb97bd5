#pragma once
// The camera behind our own interface: a preview into a video sink, a still photo, a recorded
// video. The Qt Multimedia device is made only when the machine has a video input; otherwise the
// null device stands in and every operation does nothing.

#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

class QVideoSink;

class CameraDevice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isAvailable() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // The preview goes to the sink (the camera view's VideoOutput); null detaches it.
    virtual void setVideoSink(QVideoSink* sink) = 0;
    // photoCaptured follows, or nothing when the device cannot take one.
    virtual void capturePhoto() = 0;
    // Records into the file until stopRecording; recordingFinished follows.
    virtual void startRecording(const QString& path) = 0;
    virtual void stopRecording() = 0;
    virtual bool isRecording() const = 0;
    // The torch (the flash kept on), where the camera has one.
    virtual bool hasTorch() const { return false; }
    virtual void setTorch(bool) {}

    // The machine's default camera, or the null device without one.
    static std::unique_ptr<CameraDevice> createDefault();

signals:
    void photoCaptured(const QImage& image);
    void recordingFinished(const QString& path);
    void errorOccurred(const QString& text);
};

class NullCameraDevice final : public CameraDevice {
    Q_OBJECT
public:
    using CameraDevice::CameraDevice;
    bool isAvailable() const override { return false; }
    void start() override {}
    void stop() override {}
    void setVideoSink(QVideoSink*) override {}
    void capturePhoto() override {}
    void startRecording(const QString&) override {}
    void stopRecording() override {}
    bool isRecording() const override { return false; }
};
