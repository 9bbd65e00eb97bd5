/*
 * Holds the greeting and remark of an outgoing friend request and sends them. The greeting is cut
 * to the limit both when prefilled from the user record and on each edit, while the remark is
 * stored as typed. sending_ spans the time from the call to its reply and blocks a second request.
 */
#include "contacts/user/PalReqSendController.h"

#include "contacts/user/TextLimit.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/routes/ContactsRoutes.h"
#include "ui/Toast.h"

namespace contacts {

PalReqSendController::PalReqSendController(const Routes::FriendReqSendArgs& args, std::shared_ptr<PalService> service)
    : BaseViewController(QStringLiteral("PalReqSendView"), QStringLiteral("Contacts")),
      user_(args.datas),
      service_(std::move(service)) {
    setTitle(mlxTr(QStringLiteral("加为好友")));
    if (user_) greeting_ = cutToLimit(user_->beDesc, kMaxGreeting);
}

QString PalReqSendController::hint() const {
    return mlxTr(QStringLiteral("对")) + (user_ ? user_->nickname : QString()) + mlxTr(QStringLiteral("说点什么 ..."));
}

void PalReqSendController::editGreeting(const QString& text, bool composing) {
    const QString kept = limitedInput(text, kMaxGreeting, composing);
    if (kept == greeting_) {
        // The stored value is unchanged but the field shows more than was kept, as when a 101st
        // unit is typed and cut off again; the signal lets the view return to the stored text.
        if (kept != text) emit greetingChanged();
        return;
    }
    greeting_ = kept;
    emit greetingChanged();
}

void PalReqSendController::editRemark(const QString& text) {
    if (text == remark_) return;
    remark_ = text;
    emit remarkChanged();
}

void PalReqSendController::setSending(bool sending) {
    if (sending == sending_) return;
    sending_ = sending;
    emit sendingChanged();
}

void PalReqSendController::doSendRequest() {
    if (sending_ || !user_ || !service_) return;
    setSending(true);
    service_->sendFriendRequest(user_->user_uid, greeting_, remark_, whileAlive([this](const std::optional<QVariant>& data) {
        setSending(false);
        // No data means failure: sending_ is already cleared, and the screen stays with its texts
        // for another try.
        if (!data) return;
        if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("请求已发送")), nullptr);
        if (NavigationController* nav = navigationController(); nav && nav->topViewController() == this)
            nav->popViewControllerAnimated(true);
    }));
}

}  // namespace contacts
