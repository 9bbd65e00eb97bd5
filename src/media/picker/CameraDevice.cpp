/*
 * Drives the machine's camera through one Qt capture session that joins the camera, the still
 * capture, the recorder and the preview sink. Commands go to those Qt objects, and their results
 * come back through the CameraDevice signals, with errors of the camera, capture and recorder
 * reduced to their text. Where there is no video input the null device is returned, so callers get
 * an object either way.
 */
#include "media/picker/CameraDevice.h"

#include "foundation/Log.h"

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaRecorder>
#include <QUrl>
#include <QVideoSink>

namespace {

class QtCameraDevice final : public CameraDevice {
public:
    explicit QtCameraDevice(const QCameraDevice& device) : camera_(device), capture_(), recorder_() {
        // The session does not own these objects. They are members declared after session_, so
        // they are destroyed before it.
        session_.setCamera(&camera_);
        session_.setImageCapture(&capture_);
        session_.setRecorder(&recorder_);
        connect(&capture_, &QImageCapture::imageCaptured, this,
                [this](int, const QImage& image) { emit photoCaptured(image); });
        connect(&capture_, &QImageCapture::errorOccurred, this,
                [this](int, QImageCapture::Error, const QString& text) { emit errorOccurred(text); });
        connect(&camera_, &QCamera::errorOccurred, this,
                [this](QCamera::Error, const QString& text) { emit errorOccurred(text); });
        connect(&recorder_, &QMediaRecorder::recorderStateChanged, this, [this](QMediaRecorder::RecorderState s) {
            // The flag limits the signal to a recording begun through startRecording. It is
            // cleared first, so a listener that asks isRecording() gets false.
            if (s == QMediaRecorder::StoppedState && recording_) {
                recording_ = false;
                // The recorder may settle on a file name other than the one requested, so the path
                // is read back from it.
                emit recordingFinished(recorder_.actualLocation().toLocalFile());
            }
        });
        connect(&recorder_, &QMediaRecorder::errorOccurred, this,
                [this](QMediaRecorder::Error, const QString& text) { emit errorOccurred(text); });
    }
    ~QtCameraDevice() override {
        // The sink belongs to the view, so the session lets go of it before the camera stops.
        session_.setVideoSink(nullptr);
        camera_.stop();
    }
    bool isAvailable() const override { return true; }
    void start() override { camera_.start(); }
    void stop() override { camera_.stop(); }
    void setVideoSink(QVideoSink* sink) override { session_.setVideoSink(sink); }
    void capturePhoto() override {
        // A request made while the capture is not ready is dropped, and no signal follows it.
        if (capture_.isReadyForCapture()) capture_.capture();
    }
    void startRecording(const QString& path) override {
        recorder_.setOutputLocation(QUrl::fromLocalFile(path));
        recording_ = true;
        recorder_.record();
    }
    void stopRecording() override { recorder_.stop(); }
    // Stays true after stopRecording() until the recorder reports StoppedState.
    bool isRecording() const override { return recording_; }
    bool hasTorch() const override { return camera_.isTorchModeSupported(QCamera::TorchOn); }
    void setTorch(bool on) override { camera_.setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff); }

private:
    QMediaCaptureSession session_;
    QCamera camera_;
    QImageCapture capture_;
    QMediaRecorder recorder_;
    bool recording_ = false;
};

}  // namespace

std::unique_ptr<CameraDevice> CameraDevice::createDefault() {
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        IMLOG(QStringLiteral("no camera on this machine"));
        return std::make_unique<NullCameraDevice>();
    }
    return std::make_unique<QtCameraDevice>(device);
}
