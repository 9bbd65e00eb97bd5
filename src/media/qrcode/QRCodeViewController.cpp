/*
 * Fills a card for a group or for the signed-in user, loads its code picture from the server, and
 * shares or saves the result. The constructor sets the texts from data at hand; the code is
 * requested only in viewDidLoad. The sheet then leads two ways: sharing uploads the code picture,
 * records its address in the shared Singleton and opens the picker, while saving asks the view for
 * a grab that comes back through savePhotoToalbum.
 */
#include "media/qrcode/QRCodeViewController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "server/AppConfig.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"

#include <QPointer>

QRCodeViewController::QRCodeViewController(std::shared_ptr<QrCodeService> service, QString type, GroupEntityPtr group,
                                           std::shared_ptr<PhotoLibrary> library, QObject* parent)
    : BaseViewController(QStringLiteral("QRCodeView"), QStringLiteral("Media"), parent),
      service_(std::move(service)),
      type_(std::move(type)),
      group_(std::move(group)),
      library_(library ? std::move(library) : PhotoLibrary::shared()) {
    setTitle(mlxTr(group_ ? QStringLiteral("群二维码名片") : QStringLiteral("我的二维码")));
    navigationItem()->addRightIconItem(QStringLiteral("qrcodeMoreButton"), QStringLiteral("three_point"),
                                       [this] { shareFriends(); });
    fill();
}

QStringList QRCodeViewController::sheetEntries() const {
    return {mlxTr(QStringLiteral("分享给朋友")), mlxTr(QStringLiteral("存储相册"))};
}

void QRCodeViewController::fill() {
    if (group_) {
        avatar_ = ui::AvatarImages::url(ui::AvatarImages::kGroup, group_->g_id, group_->groupAvatarVersion.toLongLong(),
                                        group_->g_name);
        nickname_ = group_->g_name;
        descri_ = group_->create_time();
        bottomText_ = mlxTr(QStringLiteral("扫描上面的二维码,加群"));
        certified_ = false;
        female_ = false;
    } else {
        // Without a service a default Me stands in, so the card can still be built.
        const QrCodeService::Me me = service_ ? service_->me() : QrCodeService::Me();
        avatar_ = ui::AvatarImages::url(ui::AvatarImages::kUser, me.uid, me.avatarVersion, me.nickname);
        nickname_ = me.nickname;
        descri_ = me.userDesc;
        bottomText_ = mlxTr(QStringLiteral("扫描上面的二维码,加我")) + mlxTr(AppConfig::appName());
        certified_ = me.certified;
        female_ = me.female;
    }
    emit cardChanged();
}

void QRCodeViewController::viewDidLoad() { initCode(); }

void QRCodeViewController::initCode() {
    if (!service_) return;
    const QrCodeService::Me me = service_->me();
    QString id, owner;
    if (group_) {
        id = group_->g_id;
        // For group g1 and user u7 the address gets id g1 and owner u7; a personal card uses one
        // value for both.
        owner = me.uid;
    } else {
        // Without a mobile number the user id names the card (never an empty path segment).
        id = owner = me.mobile.isEmpty() ? me.uid : me.mobile;
    }
    // No request is made with a part missing, for instance a group card while the user's id is
    // empty; the code area then stays empty.
    if (id.isEmpty() || owner.isEmpty()) return;
    cardAddress_ = QrCodeService::cardAddress(service_->restBase(), id, type_, owner);
    // whileAlive guards against a reply that arrives after the screen has gone.
    service_->fetchCardPicture(cardAddress_, whileAlive([this](bool ok, const QByteArray& body) {
        if (!ok) {
            IMLOG(QStringLiteral("图形码err"));
            if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("服务器内部错误")));
            return;
        }
        QImage image;
        if (!image.loadFromData(body)) return;  // not a picture: the code area stays empty
        codeImage_ = image;
        emit codeChanged();
    }));
}

void QRCodeViewController::shareFriends() {
    sheetOpen_ = true;
    emit sheetChanged();
}

void QRCodeViewController::sheetChosen(int index) {
    sheetOpen_ = false;
    emit sheetChanged();
    // The sheet is closed before the choice is acted on. Sharing takes the downloaded code picture
    // alone, so choosing it before that has arrived leads to the warning in processImage.
    if (index == 0)
        processImage(codeImage_);
    else if (index == 1)
        emit grabRequested();
}

void QRCodeViewController::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    emit touchChanged();
}

void QRCodeViewController::savePhotoToalbum(const QImage& image) {
    // The view ignores touches for a while after each save, whatever happens.
    setTouchEnabled(false);
    // The timer is made on the first save and kept for later ones; each start asks for a single
    // pause of three seconds.
    if (!touchTimer_) touchTimer_ = context().timers()->createTimer(whileAlive([this] { setTouchEnabled(true); }));
    touchTimer_->start(std::chrono::milliseconds(kTouchPauseMs), false);
    // An empty grab still costs the pause but shows no message.
    if (image.isNull()) return;
    Toast* toast = context().toast();
    if (library_ && library_->saveImage(image)) {
        if (toast) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("保存成功")));
    } else if (toast) {
        toast->showToastWarn(mlxTr(QStringLiteral("保存失败")));
    }
}

void QRCodeViewController::processImage(const QImage& image) {
    Toast* toast = context().toast();
    if (image.isNull()) {
        if (toast) toast->showToastWarn(mlxTr(QStringLiteral("二维码图片选择失败!")));
        return;
    }
    if (!service_) return;
    if (toast) toast->showLoadingWithContent(mlxTr(QStringLiteral("二维码图片处理中...")));
    const QSize size = image.size();
    // The share record is filled even when the screen has gone meanwhile; the picker opens only
    // from a screen still on its stack.
    auto openShare = whileAlive([this] {
        if (NavigationController* nav = navigationController()) ViewControllerFactory::open<Routes::PictureShare>(nav, {});
    });
    // The callback is not tied to this screen, so it holds its own copy of the size, and the toast
    // through a QPointer, which turns null if the toast is deleted first.
    service_->uploadPicture(image, [openShare, toast = QPointer<Toast>(toast), size](QrCodeService::Upload outcome,
                                                                                    const QString& url) {
        // The loading toast goes first whatever the outcome, before a warning or the picker
        // appears.
        if (toast) toast->removeToast();
        if (outcome == QrCodeService::Upload::NotPrepared) {
            if (toast) toast->showToastWarn(mlxTr(QStringLiteral("要上传的文件准备失败，本次上传不能继续！")));
            return;
        }
        if (outcome == QrCodeService::Upload::Failed) {
            if (toast) toast->showToastWarn(mlxTr(QStringLiteral("上传失败，可能是您的网络不稳定！")));
            return;
        }
        // The picker is opened without arguments, so the picture has to be in the Singleton
        // beforehand. Neither failure gets this far, which leaves the earlier record untouched.
        Singleton::sharedSingleton().setSharedPicture(url, size.width(), size.height());
        openShare();
    });
}
