/*
 * Runs the leave, dissolve and transfer actions of a group's information screen. Leaving and
 * dissolving follow the same path: a sheet or dialog opens, its confirmation checks the state,
 * marks the footer busy, tells the observer and sends the request. The reply then releases the
 * observer, cleans up the device and, if the footer still exists, ends in leaveDone or
 * dissolveDone, which report the result and on success leave the group's screens. The two share
 * busy_, so one cannot start while the other is out.
 */
#include "groups/manage/GroupExitFooter.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "ui/Toast.h"

namespace groups {

GroupExitFooter::GroupExitFooter(BaseViewController* host, std::shared_ptr<GroupManageService> service,
                                 GroupEntityPtr group, std::function<void(bool)> exitObserverBlock)
    : QObject(host),
      host_(host),
      service_(std::move(service)),
      group_(std::move(group)),
      exitObserverBlock_(std::move(exitObserverBlock)) {}

bool GroupExitFooter::ownerFooter() const {
    // The first answer is stored and reused, so the buttons stay the same if the role changes
    // later; a missing group or service settles it as a member's footer. The actions ask
    // localUserIsGroupOwner() instead, which compares the ids anew on each call.
    if (!roleFlag_)
        roleFlag_ = group_ && service_ && group_->roleOf(service_->loginRostoer().user_uid) == GroupRole::Owner;
    return *roleFlag_;
}

bool GroupExitFooter::localUserIsGroupOwner() const {
    if (!group_ || !service_) return false;
    const QString me = service_->loginRostoer().user_uid;
    // Without the empty check, a signed-out user would match a group that has no owner id.
    return !me.isEmpty() && group_->g_owner_user_uid == me;
}

void GroupExitFooter::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged();
}

void GroupExitFooter::transferClick() {
    if (!host_ || !group_) return;
    ViewControllerFactory::open<Routes::TransferGroupOwner>(host_->context().navigation(), {group_->g_id});
}

void GroupExitFooter::delClick() {
    if (dissolveDialogOpen_) return;
    dissolveDialogOpen_ = true;
    emit openChanged();
}

void GroupExitFooter::closeDialog() {
    if (!dissolveDialogOpen_) return;
    dissolveDialogOpen_ = false;
    emit openChanged();
}

void GroupExitFooter::clickExitGroup() {
    // Checked here, before the sheet opens; confirmExit does not repeat the check.
    if (localUserIsGroupOwner()) {
        if (host_)
            if (Toast* toast = host_->context().toast())
                toast->showToastWarn(mlxTr(QStringLiteral("您是本群群主，请使用\"解散本群\"!")));
        return;
    }
    if (exitSheetOpen_) return;
    exitSheetOpen_ = true;
    emit openChanged();
}

void GroupExitFooter::cancelExit() {
    if (!exitSheetOpen_) return;
    exitSheetOpen_ = false;
    emit openChanged();
}

void GroupExitFooter::confirmExit() {
    // The sheet closes first, so it is gone even when one of the checks below ends the action.
    cancelExit();
    // One request at a time: a second confirmation while one is out sends nothing.
    if (busy_ || !group_ || !service_) return;
    if (service_->loginRostoer().user_uid.isEmpty()) return;
    // Busy and the observer's "true" must come before the request: the service may answer at once,
    // as it does with a failure when there is no REST client, and the resets in the reply would
    // otherwise be overtaken.
    setBusy(true);
    if (exitObserverBlock_) exitObserverBlock_(true);
    const QPointer<GroupExitFooter> self(this);
    // The observer, service and gid are copied into the reply, because the footer may be destroyed
    // before it arrives. Only the work on the screen depends on `self`.
    service_->quitGroup(group_->g_id, [self, observer = exitObserverBlock_, service = service_,
                                       gid = group_->g_id](bool ok) {
        if (observer) observer(false);
        // The device forgets the group even when the screen has gone meanwhile.
        if (ok) service->deleteGroupMsgInfo(gid);
        if (self) self->leaveDone(ok);
    });
}

void GroupExitFooter::leaveDone(bool ok) {
    setBusy(false);
    Toast* toast = host_ ? host_->context().toast() : nullptr;
    if (!ok) {
        if (toast) toast->showToastWarn(mlxTr(QStringLiteral("退群失败，可能是网络原因导致，您可稍后重试！")));
        return;
    }
    if (toast) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("您已不在本群！")));
    backBelowGroupChat();
}

void GroupExitFooter::donelClick() {
    // Closed before the owner check, so the refusal toast does not appear under an open dialog.
    closeDialog();
    if (!localUserIsGroupOwner()) {
        if (host_)
            if (Toast* toast = host_->context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("只有群主才能解散群!")));
        return;
    }
    if (busy_ || !group_ || !service_) return;
    const QString me = service_->loginRostoer().user_uid;
    if (me.isEmpty()) return;
    setBusy(true);
    if (exitObserverBlock_) exitObserverBlock_(true);
    if (host_)
        if (Toast* toast = host_->context().toast()) toast->showLoadingWithContent(QStringLiteral(""));
    const QPointer<GroupExitFooter> self(this);
    service_->dismissGroup(me, group_->g_id, [self, observer = exitObserverBlock_, service = service_,
                                              gid = group_->g_id](bool ok) {
        if (observer) observer(false);
        if (ok) service->deleteGroupMsgInfo(gid);
        if (self) self->dissolveDone(ok);
    });
}

void GroupExitFooter::dissolveDone(bool ok) {
    setBusy(false);
    Toast* toast = host_ ? host_->context().toast() : nullptr;
    // The loading toast goes on success and failure alike, and before the success toast is put up.
    if (toast) toast->removeToast();
    if (!ok) return;  // the REST client has said why
    if (toast) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("解散成功")));
    closeDialog();
    backBelowGroupChat();
}

void GroupExitFooter::backBelowGroupChat() {
    NavigationController* nav = host_ ? host_->context().navigation() : nullptr;
    if (!nav) return;
    QList<BaseViewController*> kept;
    // Filters the whole stack instead of popping a fixed number of screens: root, group chat,
    // information becomes just root. Any group chat screen is dropped, whichever group it shows,
    // while other screens keep their order.
    for (BaseViewController* s : nav->viewControllers())
        if (s != host_ && ViewControllerFactory::screenClassOf(s) != QLatin1String(Routes::GroupChat::name))
            kept.append(s);
    // With no other screen left the stack stays as it is, so the navigation never ends up empty.
    if (kept.isEmpty()) return;
    nav->setViewControllers(kept, false);
}

}  // namespace groups
