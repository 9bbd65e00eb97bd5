/*
 * Shows one received friend request and handles the answers to it. The getters read the shared
 * request_ and tolerate its being null, in which case viewDidLoad() leaves the screen at once.
 * Looking up the requester and rejecting each have their own busy flag, set before the service
 * call and cleared in the reply, while agreeing hands the request over to the remark editor.
 */
#include "contacts/user/PalProcessController.h"

#include "contacts/user/UserEditRemarkViewController.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/routes/ContactsRoutes.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"

namespace contacts {

PalProcessController::PalProcessController(const Routes::FriendReqProcessArgs& args,
                                           std::shared_ptr<PalService> service)
    : BaseViewController(QStringLiteral("PalProcessView"), QStringLiteral("Contacts")),
      request_(args.datas),
      service_(std::move(service)),
      lookup_(service_) {
    setTitle(mlxTr(QStringLiteral("验证请求")));
}

QString PalProcessController::nickname() const { return request_ ? request_->nickname : QString(); }
QString PalProcessController::uidText() const {
    return request_ ? mlxTr(QStringLiteral("ID：")) + request_->chatid : QString();
}
QString PalProcessController::words() const {
    // The trimmed text only decides whether there are words at all; real words are returned with
    // their spaces, and a blank text gives way to the standard sentence.
    if (request_ && !request_->beDesc.trimmed().isEmpty()) return request_->beDesc;
    return mlxTr(QStringLiteral("希望你能同意我的请求")) + QStringLiteral("^_^！");
}
QString PalProcessController::avatar() const {
    if (!request_) return QString();
    return ui::AvatarImages::url(QStringLiteral("user"), request_->user_uid,
                                 request_->avatarVersion > 0 ? request_->avatarVersion : 0, request_->nickname);
}
// toInt() yields 0 for empty or non-numeric text, so such a value counts as not male here and as
// not certified below.
bool PalProcessController::male() const { return request_ && request_->user_sex.trimmed().toInt() == 1; }
bool PalProcessController::certified() const { return request_ && request_->isCert.trimmed().toInt() != 0; }

void PalProcessController::viewDidLoad() {
    if (!request_) doBack();
}

void PalProcessController::doBack() {
    if (NavigationController* nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}

void PalProcessController::clickSeeFriendInfo() {
    if (!request_ || lookingUp_) return;
    lookingUp_ = true;
    emit changed();
    lookup_.doIt(false, QString(), request_->user_uid, navigationController(), true, QStringLiteral("uid"), false,
                 whileAlive([this](bool) {
                     lookingUp_ = false;
                     emit changed();
                 }));
}

void PalProcessController::clickAgree() {
    NavigationController* nav = navigationController();
    if (!request_ || !nav) return;
    nav->pushViewController(new UserEditRemarkViewController(service_, request_, 1), true);
}

void PalProcessController::clickReject() {
    if (!request_ || !service_ || rejecting_) return;
    rejecting_ = true;
    emit changed();
    // The service marks the request processed; a rejection that succeeds is announced also when
    // the user has left the screen meanwhile (the window's toast outlives it).
    const RosterElementEntityPtr request = request_;
    // QPointer turns null when the toast is destroyed, so the late reply can test it. The outer
    // callback captures no this and keeps the request alive through its own copy.
    const QPointer<Toast> toast(context().toast());
    service_->refuseFriendRequest(request, [alive = whileAlive([this](bool ok) {
                                                rejecting_ = false;
                                                emit changed();
                                                if (ok) doBack();
                                            }),
                                            request, toast](bool ok) {
        if (ok && toast) {
            QString text = mlxTr(QStringLiteral("已拒绝xx的好友请求."));
            // Only the first "xx" is replaced, by position: with the nickname "Li" the
            // untranslated text has it at index 3 and becomes "已拒绝Li的好友请求.". A translation without
            // "xx" is shown unchanged.
            const qsizetype at = text.indexOf(QStringLiteral("xx"));
            if (at >= 0) text.replace(at, 2, request->nickname);
            toast->showUserDefineToast_OK(text);
        }
        alive(ok);
    });
}

}  // namespace contacts
