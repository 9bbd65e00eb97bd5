#pragma once
// The full-window QR-code scanner: the camera through the scan view, an album button that reads a
// code from a picture, a torch button and a back button. What it reads is routed (QrPayload):
// a web sign-in request to its confirmation, a user card to the user found by it, a group card to
// the group chat for a member or the join page, a web address to the in-app web view and any
// other text to the same view as plain text. One result routes per scan: the camera stops at the
// first one. Once a pushed result has covered it, the scanner leaves the stack, so that going
// back from the result returns to the screen that opened the scanner.

#include "media/picker/AlbumPicker.h"
#include "media/picker/PermissionHelper.h"
#include "media/qrcode/FrameSource.h"
#include "media/qrcode/QRcodeView.h"
#include "media/qrcode/QrCodeService.h"
#include "media/qrcode/QrPayload.h"
#include "shell/navigation/BaseViewController.h"

#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

// The scanner's platform parts, a service of the stack so that tests set their own.
struct QrScanParts {
    std::function<std::unique_ptr<FrameSource>()> frames;  // null: the machine's camera
    std::shared_ptr<PermissionProvider> permissions;         // null: the shared provider
    std::shared_ptr<AlbumPicker> album;                      // null: the shared picker
    std::function<QImage(const QString& path)> loadPicture;  // null: QImage(path)
};

class ScanQRCodeViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen factory")
    Q_PROPERTY(QRcodeView* scanView READ scanView CONSTANT)
    Q_PROPERTY(bool torchOn READ torchOn NOTIFY torchChanged)

public:
    ScanQRCodeViewController(std::shared_ptr<QrCodeService> service, QrScanParts parts, QObject* parent = nullptr);
    ~ScanQRCodeViewController() override;

    QRcodeView* scanView() const { return scanView_; }
    bool torchOn() const { return torchOn_; }
    // Whether a result is being routed (a look-up under way or a screen pushed).
    bool routing() const { return routing_; }

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;
    void viewDidDisappear() override;

    // The view's size in points: the scan rectangle follows it.
    Q_INVOKABLE void layout(double width, double height);
    Q_INVOKABLE void back();
    Q_INVOKABLE void openLibary();
    Q_INVOKABLE void openLight();
    // Routes one decoded text.
    void sanCompleteStr(const QString& text);
    // What a camera result does: stops the camera, then routes.
    void scanViewPickUpMessage(const QString& text);

signals:
    void torchChanged();

private:
    void pictureChosen(const QStringList& paths);
    void showAlert(const QString& text);
    void showWarn(const QString& text);
    void openWeb(const QrPayload& payload);

    std::shared_ptr<QrCodeService> service_;
    QrScanParts parts_;
    QRcodeView* scanView_;
    bool torchOn_ = false;
    bool routing_ = false;
};
