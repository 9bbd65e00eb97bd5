/*
 * Shows the signed-in user's profile and carries a new avatar from the picker to the user's
 * record. The profile centre copies the record on each appearance and draws its values from that
 * copy; its editors share the same service, so a saved edit shows when the centre appears again.
 * On the avatar screen the menu choice starts the picker, the picked image is prepared as a file
 * and uploaded, and the resulting address and version go to the record before the screen closes.
 */
#include "profile/UserViewController.h"

#include "foundation/Log.h"
#include "profile/UserEditScreens.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/routes/ProfileRoutes.h"
#include "ui/AvatarImageProvider.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace profile {

namespace {

QString avatarOf(const RosterElementEntity& me) {
    return ui::AvatarImages::url(ui::AvatarImages::kUser, me.user_uid, me.avatarVersion, me.nickname);
}

}  // namespace

// ---- the profile centre ----

UserViewController::UserViewController(std::shared_ptr<AccountService> service, QObject* parent)
    : AccountScreen(QStringLiteral("UserView"), MLX_KEY(QStringLiteral("个人中心")), std::move(service), parent) {}

QString UserViewController::sexText() const {
    return me_.isMan() ? mlxTr(QStringLiteral("男")) : mlxTr(QStringLiteral("女"));
}

QString UserViewController::signature() const {
    // Trimming serves the test only; a signature with outer spaces is shown as stored.
    return me_.whatsUp.trimmed().isEmpty() ? mlxTr(QStringLiteral("说点什么...")) : me_.whatsUp;
}

void UserViewController::viewDidLoad() {
    // Asks the service and not me_, which is filled only by refreshDatas() when the view appears.
    if (service_) hasInviteRow_ = !service_->me().selfInviteCode.isEmpty();
}

void UserViewController::viewWillAppear() {
    BaseViewController::viewWillAppear();
    refreshDatas();
}

void UserViewController::refreshDatas() {
    if (!service_) return;
    // The whole copy is replaced before the signal goes out, so the values read on valuesChanged
    // come from one record.
    me_ = service_->me();
    // The address keeps its last value while the user has no avatar file.
    if (const QString path = service_->avatarAddress(); !path.isEmpty()) avatorPath_ = path;
    // Built again on each refresh, because the id, version and nickname it is made from come from
    // the record just read.
    avatar_ = avatarOf(me_);
    emit valuesChanged();
}

void UserViewController::clickAvatar() {
    ViewControllerFactory::open<Routes::ChangeAvatar>(context().navigation(), {avatorPath_});
}

void UserViewController::didSelectRow(int row) {
    switch (row) {
    case 1: push(new UserEditNicknameViewController(service_)); return;
    case 2: ViewControllerFactory::open<Routes::QRCode>(context().navigation(), {QStringLiteral("user")}); return;
    case 3: push(new UserEditSexViewController(service_)); return;
    case 4: push(new UserEditSignViewController(service_)); return;
    case 5: copyInviteCode(); return;
    default: return;
    }
}

void UserViewController::copyInviteCode() {
    const QString code = me_.selfInviteCode;
    // Without a code, neither the clipboard nor the toast is touched, so what the user copied
    // earlier stays.
    if (code.isEmpty()) return;
    QGuiApplication::clipboard()->setText(code);
    if (Toast* t = context().toast()) t->showToastInfo(mlxTr(QStringLiteral("邀请码复制成功")));
}

// ---- the avatar screen ----

ProfileAvatarViewController::ProfileAvatarViewController(std::shared_ptr<AccountService> service, QString avatorPath,
                                                         QObject* parent)
    : AccountScreen(QStringLiteral("ProfileAvatarView"), MLX_KEY(QStringLiteral("个人头像")), std::move(service),
                    parent),
      avatorPath_(std::move(avatorPath)) {
    navigationItem()->setBarHidden(true);
}

ProfileAvatarViewController::~ProfileAvatarViewController() = default;

void ProfileAvatarViewController::viewDidLoad() {
    // The maker is consulted only here, so setPickerMaker() has to be called before the view
    // loads. The picker is made ahead of the service check and exists even without a service.
    picker_ = pickerMaker_ ? pickerMaker_(this) : MLImagePickerWrapper::create(this, this, true);
    if (!service_) return;
    const RosterElementEntity me = service_->me();
    // Without an address the default avatar shows (version 0 names no picture).
    avatar_ = ui::AvatarImages::url(ui::AvatarImages::kUser, me.user_uid, avatorPath_.isEmpty() ? 0 : me.avatarVersion,
                                    me.nickname);
    emit avatarChanged();
}

void ProfileAvatarViewController::setSheetOpen(bool open) {
    if (open == sheetOpen_) return;
    sheetOpen_ = open;
    emit sheetChanged();
}

void ProfileAvatarViewController::changeAvator() { setSheetOpen(true); }

void ProfileAvatarViewController::sheetCancelled() { setSheetOpen(false); }

void ProfileAvatarViewController::sheetChose(int index) {
    // The sheet closes whatever the index. Only 0 and 1 start the picker, whose result comes back
    // through processImagePickerComplete().
    setSheetOpen(false);
    if (!picker_) return;
    if (index == 0) picker_->takePhoto();
    else if (index == 1) picker_->takeAlbum();
}

void ProfileAvatarViewController::processImagePickerComplete(const QImage& image, const QString& tag) {
    IMLOG(QStringLiteral("[ProfileAvatar]%1").arg(tag));
    // Checked before the loading toast goes up, so this exit has none to take down.
    if (image.isNull()) return warn(MLX_KEY(QStringLiteral("头像选择失败!")));
    if (!service_) return;
    Toast* toast = context().toast();
    if (toast) toast->showLoadingWithContent(mlxTr(QStringLiteral("头像压缩中..")));
    const auto fileName = service_->prepareAvatar(image);
    if (!fileName) {
        // No upload callback will run after this failure, so the loading toast must be removed
        // here. On success it stays up until a callback of upload() replaces it.
        if (toast) toast->removeToast();
        return warn(MLX_KEY(QStringLiteral("要上传的头像文件准备失败，本次上传不能继续！")));
    }
    upload(*fileName);
}

void ProfileAvatarViewController::upload(const QString& fileName) {
    // The callbacks may run after the screen has closed. They hold the toast through a QPointer,
    // which turns null when the toast is deleted, and use the screen only inside whileAlive().
    const QPointer<Toast> toast(context().toast());
    service_->uploadAvatar(
        fileName,
        [toast] {
            if (!toast) return;
            toast->removeToast();
            toast->showLoadingWithContent(mlxTr(QStringLiteral("头像上传中..")));
        },
        [toast] {
            if (!toast) return;
            toast->removeToast();
            toast->showToastWarn(mlxTr(QStringLiteral("头像上传失败，可能是您的网络不稳定！")));
        },
        // The record is the service's to update even once the screen has gone.
        [service = service_, toast, closed = whileAlive([this](bool done) {
             // A failed save keeps the screen open; only a successful one closes it.
             if (!done) return warn(MLX_KEY(QStringLiteral("保存失败")));
             back();
         })](const QString& fileUrl, qint64 version) {
            if (toast) {
                toast->removeToast();
                toast->showUserDefineToast_OK(mlxTr(QStringLiteral("上传成功")));
            }
            // The upload alone does not change the profile: this call passes the new address and
            // version on, and its result decides whether the screen closes. The lambda holds its
            // own shared pointer, which keeps the service alive until then.
            service->setAvatar(fileUrl, version, closed);
        });
}

}  // namespace profile
