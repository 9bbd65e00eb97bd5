/*
 * Lets the QR-code screens be tested with no camera and no network. The test pushes frames in
 * through feed() and sets the service's answers beforehand in its public fields. Each service
 * request first adds a line to calls and then completes before it returns, so a test can check
 * both the order of requests and their outcome straight away.
 */
#pragma once
// The QR-code tests' fakes: a frame source fed by the test, and the recording QR-code service.
#include "media/qrcode/FrameSource.h"
#include "media/qrcode/QrCodeService.h"

#include <QStringList>
#include <functional>

namespace qrtest {

class FakeFrames : public FrameSource {
public:
    bool cameraSource = true;
    bool usable = true;
    bool torch = false;
    bool torchOn = false;
    // Counts every start() while running holds only the latest state, so a restart shows as 2
    // starts even though running is true again.
    int starts = 0;
    bool running = false;
    bool hasCameraSource() const override { return cameraSource; }
    bool isUsable() const override { return usable; }
    void start() override {
        ++starts;
        running = true;
    }
    void stop() override { running = false; }
    bool isRunning() const override { return running; }
    bool hasTorch() const override { return torch; }
    void setTorch(bool on) override { torchOn = on; }
    // The frame goes out whatever running says, so a test can also deliver one after stop().
    void feed(const QImage& frame) { emit frameArrived(frame); }
};

class FakeQrCodeService : public QrCodeService {
public:
    Me mine;
    QString base = QStringLiteral("http://127.0.0.1:9");
    // Requests in the order they were made, as the method's word and its argument: findUser("7")
    // adds "findUser 7".
    QStringList calls;
    // Answers: null keeps the completion for the test (pending*).
    std::function<RosterElementEntityPtr(const QString&)> user;
    std::function<std::pair<bool, GroupEntityPtr>(const QString&)> group;
    std::optional<QByteArray> picture;  // nothing: the request fails
    Upload upload = Upload::Done;
    QString uploadedUrl = QStringLiteral("http://127.0.0.1:9/files/qr.png");
    QImage uploadedImage;

    Me me() const override { return mine; }
    QString restBase() const override { return base; }
    void findUser(const QString& uid, std::function<void(RosterElementEntityPtr)> done) override {
        calls << QStringLiteral("findUser ") + uid;
        done(user ? user(uid) : nullptr);
    }
    void queryGroup(const QString& gid, std::function<void(bool, GroupEntityPtr)> done) override {
        calls << QStringLiteral("queryGroup ") + gid;
        // With no group function set, the query is answered at once with false and a null group.
        const auto answer = group ? group(gid) : std::pair<bool, GroupEntityPtr>{false, nullptr};
        done(answer.first, answer.second);
    }
    void fetchCardPicture(const QString& address, std::function<void(bool, QByteArray)> done) override {
        calls << QStringLiteral("fetch ") + address;
        // An empty array put into picture still counts as a successful fetch of no bytes; only an
        // unset optional reports false.
        done(picture.has_value(), picture.value_or(QByteArray()));
    }
    void uploadPicture(const QImage& image, std::function<void(Upload, QString)> done) override {
        calls << QStringLiteral("upload");
        uploadedImage = image;
        // The address is passed on only for Upload::Done; any other result comes with an empty
        // string, whatever uploadedUrl holds.
        done(upload, upload == Upload::Done ? uploadedUrl : QString());
    }
};

}  // namespace qrtest
