#include "contacts/user/UserEditRemarkViewController.h"

#include "contacts/user/TextLimit.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ContactsRoutes.h"
#include "ui/Toast.h"

#include <QJsonDocument>

namespace contacts {

UserEditRemarkViewController::UserEditRemarkViewController(std::shared_ptr<PalService> service,
                                                           RosterElementEntityPtr friendInfo, int type)
    : UserEditBaseViewController(QStringLiteral("UserEditRemarkView"), std::move(service)), type_(type) {
    setFriendInfo(std::move(friendInfo));
    setTitle(mlxTr(type_ != 0 ? QStringLiteral("通过验证") : QStringLiteral("好友备注")));
    navigationItem()->clearItems();
    if (type_ == 0 && this->friendInfo()) {
        const RosterElementEntity& f = *this->friendInfo();
        remark_ = cutToLimit(f.buddyRemark.isEmpty() ? f.nickname : f.buddyRemark, kMaxLength);
    }
}

void UserEditRemarkViewController::viewDidLoad() {}

void UserEditRemarkViewController::editRemark(const QString& text, bool composing) {
    const QString kept = limitedInput(text, kMaxLength, composing);
    if (kept == remark_) {
        // The field holds more than was kept: tell it again.
        if (kept != text) emit remarkChanged();
        return;
    }
    remark_ = kept;
    emit remarkChanged();
}

void UserEditRemarkViewController::clearTextFlied() { editRemark(QString(), false); }

void UserEditRemarkViewController::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    emit busyChanged();
}

void UserEditRemarkViewController::doSave() {
    if (busy_ || !friendInfo() || !service()) return;
    if (type_ == 0)
        saveRemark();
    else
        acceptRequest();
}

void UserEditRemarkViewController::saveRemark() {
    const QString text = remark_;
    if (text.isEmpty()) return showWarn(mlxTr(QStringLiteral("请输入备注")));
    setBusy(true);
    const RosterElementEntityPtr user = friendInfo();
    const QVariantMap body{{QStringLiteral("buddyDesc"), QString()},
                           {QStringLiteral("friendUid"), user->user_uid},
                           {QStringLiteral("buddyRemark"), text},
                           {QStringLiteral("userUid"), service()->me().user_uid}};
    auto keep = servicePtr();
    service()->friendRemark(body, whileAlive([this, user, text, keep](const std::optional<QVariant>& data) {
        setBusy(false);
        if (!data) return;
        IMLOG(QStringLiteral("好友备注 = %1").arg(QString::fromUtf8(QJsonDocument::fromVariant(*data).toJson(QJsonDocument::Compact))));
        showOk(mlxTr(QStringLiteral("修改成功")));
        user->buddyRemark = text;
        keep->updateBuddyRemark(text, user->user_uid);
        keep->refreshGroupsList();
        if (UserEditDelegate* d = delegate()) d->modificationText(text);
        if (!user->gId.isEmpty()) keep->updateChatName(text, user->gId, 0);
        if (NavigationController* nav = navigationController(); nav && nav->topViewController() == this)
            nav->popViewControllerAnimated(true);
    }));
}

void UserEditRemarkViewController::acceptRequest() {
    setBusy(true);
    const RosterElementEntityPtr request = friendInfo();
    const QString text = remark_;
    QVariantMap body{{QStringLiteral("friendUid"), request->user_uid},
                     {QStringLiteral("userUid"), service()->me().user_uid}};
    if (!text.isEmpty()) body.insert(QStringLiteral("buddyRemark"), text);
    auto keep = servicePtr();
    service()->agreeAddFriend(body, whileAlive([this, request, keep](const std::optional<QVariant>& data) {
        setBusy(false);
        if (!data) return;
        if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("已同意")), nullptr);
        RosterElementEntityPtr added = rosterFromReply(*data);
        if (!added) added = std::make_shared<RosterElementEntity>(*request);
        added->isFriend = QStringLiteral("1");
        keep->putFriend(added);
        processedCompelte();
    }));
}

void UserEditRemarkViewController::processedCompelte() {
    NotificationCenterFactory::processCompleteFriendReq_POST(friendInfo()->user_uid);
    NavigationController* nav = navigationController();
    if (!nav) return;
    for (BaseViewController* screen : nav->viewControllers()) {
        if (ViewControllerFactory::screenClassOf(screen) == QLatin1String(Routes::Verifications::name)) {
            nav->popToViewController(screen, true);
            return;
        }
    }
}

}  // namespace contacts
