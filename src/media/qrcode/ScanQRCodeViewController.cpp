/*
 * Takes codes from two sources, the camera view and a picture from the album, and brings both to
 * sanCompleteStr, which parses the text and opens the matching screen. `routing_` is the gate they
 * share: it is set when a result starts to route and cleared only when a card look-up brings
 * nothing, so a second result cannot push a second screen. Scanning starts once the view has
 * loaded, and the controller takes itself out of the stack after another screen has covered it.
 */
#include "media/qrcode/ScanQRCodeViewController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/QrCode.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/GroupsRoutes.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/routes/SignInRoutes.h"
#include "ui/Alerts.h"

namespace {
// Stands in until the first layout() call brings the real size.
constexpr QSizeF kDefaultSize(375, 667);
}

ScanQRCodeViewController::ScanQRCodeViewController(std::shared_ptr<QrCodeService> service, QrScanParts parts,
                                                   QObject* parent)
    : BaseViewController(QStringLiteral("ScanQRCodeView"), QStringLiteral("Media"), parent),
      service_(std::move(service)),
      parts_(std::move(parts)) {
    setTitle(mlxTr(QStringLiteral("扫一扫")));
    navigationItem()->setBarHidden(true);
    // The defaults are filled in before the scan view is built, since the view is handed the same
    // permission provider.
    if (!parts_.permissions) parts_.permissions = PermissionProvider::shared();
    if (!parts_.album) parts_.album = AlbumPicker::shared();
    std::unique_ptr<FrameSource> source =
        parts_.frames ? parts_.frames() : std::make_unique<CameraFrameSource>(CameraDevice::createDefault());
    scanView_ = new QRcodeView(std::move(source), parts_.permissions, kDefaultSize, this);
    scanView_->pickUpMessage = [this](const QString& text) { scanViewPickUpMessage(text); };
    scanView_->showWarn = [this](const QString& text) { showWarn(text); };
    // Only the dimming layer and the moving line show.
    scanView_->setShowBorderLine(true);
    scanView_->setBorderLineColor(Qt::transparent);
    scanView_->setCornerLineColor(Qt::transparent);
    layout(kDefaultSize.width(), kDefaultSize.height());
}

ScanQRCodeViewController::~ScanQRCodeViewController() = default;

void ScanQRCodeViewController::layout(double width, double height) {
    // An empty size, as can come before the window is laid out, keeps the last geometry.
    if (width <= 0 || height <= 0) return;
    scanView_->setSize(QSizeF(width, height));
    // Margins of 15 at the sides and 20 above and below: 375 x 667 gives a rectangle of 345 x 627
    // at (15, 20).
    scanView_->setScanRect(QRectF(15, 20, width - 30, height - 40));
}

void ScanQRCodeViewController::viewDidLoad() { scanView_->startScanning(); }

void ScanQRCodeViewController::viewWillAppear() {}

void ScanQRCodeViewController::viewWillDisappear() {
    // openLight() is a toggle, so it may be called here only while the torch is on; otherwise
    // leaving the screen would light it.
    if (torchOn_) openLight();
}

void ScanQRCodeViewController::viewDidDisappear() {
    // Covered by a result: out of the stack, so that back from the result skips the scanner.
    NavigationController* nav = navigationController();
    if (nav && nav->topViewController() != this) nav->removeViewController(this);
}

void ScanQRCodeViewController::back() {
    // Only as the top screen: a late tap must not pop the result that was pushed over the scanner.
    if (NavigationController* nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}

void ScanQRCodeViewController::openLight() {
    torchOn_ = !torchOn_;
    if (FrameSource* source = scanView_->source(); source && source->hasTorch()) source->setTorch(torchOn_);
    emit torchChanged();
}

void ScanQRCodeViewController::openLibary() {
    const PermissionProvider::Status status = parts_.permissions->status(PermissionProvider::Kind::Photos);
    // A permission not asked for yet passes as well; any status other than these two ends in the
    // alert.
    if (status != PermissionProvider::Status::NotDetermined && status != PermissionProvider::Status::Granted) {
        showAlert(mlxTr(QStringLiteral("需要相册权限")));
        return;
    }
    parts_.album->pick(AlbumPicker::Kind::Pictures, 1, false, this,
                       whileAlive([this](const QStringList& paths) { pictureChosen(paths); }));
}

void ScanQRCodeViewController::pictureChosen(const QStringList& paths) {
    // Nothing chosen is no error, so no alert is shown.
    if (paths.isEmpty()) return;
    const QImage picture = parts_.loadPicture ? parts_.loadPicture(paths.first()) : QImage(paths.first());
    const std::optional<QString> text = QrCode::decode(picture);
    if (text && !text->isEmpty())
        sanCompleteStr(*text);
    else
        showAlert(mlxTr(QStringLiteral("未识别到二维码")));
}

void ScanQRCodeViewController::scanViewPickUpMessage(const QString& text) {
    // The view reports a code again and again, so it is stopped before routing starts.
    scanView_->stopScanning();
    IMLOG_DEBUG(QStringLiteral("scanned %1").arg(Log::excerpt(text, 64)));
    sanCompleteStr(text);
}

void ScanQRCodeViewController::sanCompleteStr(const QString& text) {
    NavigationController* nav = navigationController();
    // Also covers an album picture read while the camera still runs: whichever result comes second
    // is dropped.
    if (routing_ || !nav) return;
    const QrPayload payload = QrPayload::parse(text);
    switch (payload.kind) {
    case QrPayload::Kind::WebSignIn:
        routing_ = true;
        ViewControllerFactory::open<Routes::QRcodeLogin>(nav, {text}, false);
        break;
    case QrPayload::Kind::UserCard:
        // Returns before the flag is set, so a later result can still route.
        if (!service_) return;
        routing_ = true;
        // The look-up answers later, so the stack is fetched again inside the callback instead of
        // keeping `nav`.
        service_->findUser(payload.id, whileAlive([this](const RosterElementEntityPtr& user) {
            NavigationController* stack = navigationController();
            if (!stack) return;
            if (user) {
                ViewControllerFactory::goAddFriendViewController(stack, user, true, true);
            } else {
                // The gate opens again, and the scanner closes only if it is still on top, so no
                // other screen is popped in its place.
                routing_ = false;
                if (stack->topViewController() == this) stack->popViewControllerAnimated(true);
            }
        }));
        break;
    case QrPayload::Kind::GroupCard:
        if (!service_) return;
        routing_ = true;
        // `payload` is captured by copy because the answer can come after this call has returned,
        // and the join page needs its ids.
        service_->queryGroup(payload.id, whileAlive([this, payload](bool member, const GroupEntityPtr& group) {
            NavigationController* stack = navigationController();
            if (!stack) return;
            if (!group) {
                // Nothing opens; the camera stays stopped, the album still reads.
                routing_ = false;
                return;
            }
            // A member's chat opens with the id and name from the server's group; the join page
            // gets the scanned id and inviter along with the group.
            if (member)
                ViewControllerFactory::goGroupChattingViewController(stack, group->g_id, group->g_name);
            else
                ViewControllerFactory::open<Routes::AddGroupInfo>(stack, {payload.id, payload.inviteId, group});
        }));
        break;
    case QrPayload::Kind::WebAddress:
    case QrPayload::Kind::PlainText:
        routing_ = true;
        openWeb(payload);
        break;
    }
}

void ScanQRCodeViewController::openWeb(const QrPayload& payload) {
    // Just one of the two fields is filled, so text that did not pass as a web address is never
    // handed over as one to load.
    Routes::WebArgs args;
    if (payload.kind == QrPayload::Kind::WebAddress)
        args.webUrl = payload.text;
    else
        args.plainText = payload.text;
    ViewControllerFactory::open<Routes::Web>(navigationController(), args);
}

void ScanQRCodeViewController::showAlert(const QString& text) {
    auto* alert = new UIAlertController(QString(), text);
    alert->addAction(mlxTr(QStringLiteral("确定")), UIAlertController::Cancel);
    alert->present(context().window());
}

void ScanQRCodeViewController::showWarn(const QString& text) {
    auto* alert = new UIAlertController(QString(), text);
    alert->addAction(mlxTr(QStringLiteral("好")), UIAlertController::Cancel);
    alert->present(context().window());
}
