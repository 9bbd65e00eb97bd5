/*
 * Edits one remark and sends it either as a friend's new remark or along with the acceptance of a
 * friend request. The type fixed at construction decides the title, the initial text, the service
 * call and where the screen goes after success. A failed request clears the busy flag and leaves
 * the screen and its text for another try.
 */
#include "contacts/user/UserEditRemarkViewController.h"

#include "contacts/user/TextLimit.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ContactsRoutes.h"
#include "ui/Toast.h"


namespace contacts {

UserEditRemarkViewController::UserEditRemarkViewController(std::shared_ptr<PalService> service,
                                                           RosterElementEntityPtr friendInfo, int type)
    : UserEditBaseViewController(QStringLiteral("UserEditRemarkView"), std::move(service)), type_(type) {
    setFriendInfo(std::move(friendInfo));
    setTitle(mlxTr(type_ != 0 ? QStringLiteral("通过验证") : QStringLiteral("好友备注")));
    // The base constructor has already added its save button, so it is taken out here.
    navigationItem()->clearItems();
    if (type_ == 0 && this->friendInfo()) {
        const RosterElementEntity& f = *this->friendInfo();
        // A friend without a remark starts with the nickname in the field; saving it untouched
        // makes the nickname the remark.
        remark_ = cutToLimit(f.buddyRemark.isEmpty() ? f.nickname : f.buddyRemark, kMaxLength);
    }
}

void UserEditRemarkViewController::viewDidLoad() {}

void UserEditRemarkViewController::editRemark(const QString& text, bool composing) {
    const QString kept = limitedInput(text, kMaxLength, composing);
    // With 200 units held, typing one more gives a text of 201 that is cut back to the same 200:
    // nothing changed here, but the field still shows 201.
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
    // Ignoring calls while busy keeps a second tap from sending the request twice.
    if (busy_ || !friendInfo() || !service()) return;
    if (type_ == 0)
        saveRemark();
    else
        acceptRequest();
}

void UserEditRemarkViewController::saveRemark() {
    // The field can be edited while the request runs; this copy keeps the stored and reported
    // remark equal to the one sent.
    const QString text = remark_;
    if (text.isEmpty()) return showWarn(mlxTr(QStringLiteral("请输入备注")));
    setBusy(true);
    const RosterElementEntityPtr user = friendInfo();
    // The service writes the remark into the roster and the conversation list; the screen shows it.
    service()->saveRemark(user, text, whileAlive([this, user, text](bool ok) {
        setBusy(false);
        if (!ok) return;
        showOk(mlxTr(QStringLiteral("修改成功")));
        user->buddyRemark = text;
        if (UserEditDelegate* d = delegate()) d->modificationText(text);
        if (NavigationController* nav = navigationController(); nav && nav->topViewController() == this)
            nav->popViewControllerAnimated(true);
    }));
}

void UserEditRemarkViewController::acceptRequest() {
    setBusy(true);
    // The service puts the new friend into the roster and marks the request processed.
    service()->acceptFriendRequest(friendInfo(), remark_, whileAlive([this](bool ok) {
        setBusy(false);
        if (!ok) return;
        if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("已同意")), nullptr);
        processedCompelte();
    }));
}

void UserEditRemarkViewController::processedCompelte() {
    NavigationController* nav = navigationController();
    if (!nav) return;
    // Goes back to the verifications screen however many screens lie above it; when the stack
    // holds none, this screen stays open.
    for (BaseViewController* screen : nav->viewControllers()) {
        if (ViewControllerFactory::screenClassOf(screen) == QLatin1String(Routes::Verifications::name)) {
            nav->popToViewController(screen, true);
            return;
        }
    }
}

}  // namespace contacts
