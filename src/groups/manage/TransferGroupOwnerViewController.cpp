/*
 * Lets the user mark one member of a paged list and hand the group to that member. Pages arrive
 * through the pager's changed callback, which rebuilds the rows; a tap sets or clears entity_,
 * from which the rows take their mark. done checks the state and asks for confirmation, and
 * confirmTransfer checks again before it sends the request. transferring_ spans the request and
 * blocks both steps until the reply, which either leaves the screen open or returns to the group
 * chat.
 */
#include "groups/manage/TransferGroupOwnerViewController.h"

#include "engine/QunProvider.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "ui/Alerts.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"

namespace groups {

// The pager takes the members service_ and gidForInit_, since the parameters are moved from by
// then; both must stay declared before pager_.
TransferGroupOwnerViewController::TransferGroupOwnerViewController(std::shared_ptr<GroupManageService> service,
                                                                   QString gid, QObject* parent)
    : BaseViewController(QStringLiteral("TransferGroupOwnerView"), QStringLiteral("Groups"), parent),
      service_(std::move(service)),
      gidForInit_(std::move(gid)),
      pager_(groupMemberPager(kPageSize, service_, gidForInit_)) {
    setTitle(mlxTr(QStringLiteral("选择新群主")));
    pager_.changed = [this] {
        showRows();
        emit listChanged();
    };
    pager_.failed = [this] {
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("数据加载失败！")));
    };
}

void TransferGroupOwnerViewController::viewDidLoad() {
    // No transfer to oneself: the user is left out of every page.
    pager_.setExcludedId(service_ ? service_->loginRostoer().user_uid : QString());
    // The first load comes after the exclusion is set, so that it applies from the first page on.
    pager_.loadMoreFull();
}

QString TransferGroupOwnerViewController::displayName(const GroupMemberEntity& m) const {
    return QunProvider::getNickNameInGroup(m.nickname, m.nickname_ingroup);
}

void TransferGroupOwnerViewController::showRows() {
    const qint64 version = service_ ? service_->loginAvatarVersion() : 0;
    // The mark comes from entity_ and not from the old rows. If the marked member is missing from
    // the search results no row is selected, and the mark shows again once that member is listed.
    const QString marked = markedUid();
    QList<contacts::ContactMsgRow> rows;
    for (const GroupMemberEntityPtr& m : pager_.shown()) {
        if (!m) continue;
        contacts::ContactMsgRow row;
        row.rowId = m->user_uid;
        row.name = displayName(*m);
        row.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, m->user_uid, version, row.name);
        row.selected = !marked.isEmpty() && marked == m->user_uid;
        rows.append(row);
    }
    rows_.setRows(rows);
}

void TransferGroupOwnerViewController::loadMore() { pager_.loadMore(); }

void TransferGroupOwnerViewController::searchReturn(const QString& text) { pager_.search(text); }

// Typing sends no search; emptying the field ends the current one.
void TransferGroupOwnerViewController::textDidChange(const QString& text) {
    if (text.isEmpty()) pager_.clearSearch();
}

GroupMemberEntityPtr TransferGroupOwnerViewController::memberById(const QString& uid) const {
    for (const GroupMemberEntityPtr& m : pager_.shown())
        if (m && m->user_uid == uid) return m;
    return nullptr;
}

// Works as a toggle on a single mark: tapping A marks A, tapping B moves the mark to B, and
// tapping B again clears it. An id that is not in the shown list changes nothing.
void TransferGroupOwnerViewController::selectMember(const QString& uid) {
    const GroupMemberEntityPtr m = memberById(uid);
    if (!m) return;
    entity_ = markedUid() == uid ? nullptr : m;
    showRows();
}

void TransferGroupOwnerViewController::openMemberInfo(const QString& uid) {
    if (!service_ || uid.isEmpty()) return;
    if (Toast* toast = context().toast()) toast->showLoadingWithContent(mlxTr(QStringLiteral("请稍候")));
    service_->getFriendInfo(uid, whileAlive([this](bool ok, RosterElementEntityPtr user) {
        // The loading toast is removed before the result is examined, so a failed request does not
        // leave it on screen.
        if (Toast* toast = context().toast()) toast->removeToast();
        if (!ok || !user) return;
        ViewControllerFactory::open<Routes::FriendInfo>(context().navigation(), {user, false, false, false});
    }));
}

void TransferGroupOwnerViewController::done() {
    // These checks keep the alert from opening without a marked member, during a running transfer
    // or for a group the device does not know.
    if (!entity_ || transferring_ || !service_ || !service_->getGroupInfoByGid(gidForInit_)) return;
    auto* alert = new ConfirmAlertView(
        mlxTr(QStringLiteral("转让本群")),
        mlxTr(QStringLiteral("确定将群主转让给%1吗？")).arg(displayName(*entity_)), mlxTr(QStringLiteral("确定")),
        mlxTr(QStringLiteral("取消")));
    alert->setResultIndex(whileAlive([this](int) { confirmTransfer(); }));
    alert->showAlertView(context().window());
}

// Repeats the checks of done because the mark, the group record or the owner may have changed
// while the alert was open.
void TransferGroupOwnerViewController::confirmTransfer() {
    if (!entity_ || transferring_ || !service_) return;
    const GroupEntityPtr group = service_->getGroupInfoByGid(gidForInit_);
    if (!group) return;
    const QString me = service_->loginRostoer().user_uid;
    // Another screen or device may have handed the group on since this screen opened.
    if (me.isEmpty() || group->g_owner_user_uid != me) {
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("您已不是本群群主")));
        return;
    }
    // The target is fixed in local copies before transferringChanged is emitted, so a handler that
    // changes the mark cannot change who receives the group.
    const GroupMemberEntityPtr to = entity_;
    const QString name = displayName(*to);
    IMLOG(QStringLiteral("[QunMemController]【转让群主-DEBUG-B】HTTP请求已经提交了！！！"));
    setTransferring(true);
    if (Toast* toast = context().toast()) toast->showLoadingWithContent(QStringLiteral(""));
    // The service writes the new owner into the device's record; the screen only reports it.
    service_->transferGroup(gidForInit_, to->user_uid, name, whileAlive([this](bool ok) {
        // Cleared first and for both outcomes; otherwise a failed transfer would block a new
        // attempt. entity_ is kept on failure, so the user can retry with the same mark.
        setTransferring(false);
        Toast* toast = context().toast();
        if (toast) toast->removeToast();
        if (!ok) {
            if (toast) toast->showToastWarn(mlxTr(QStringLiteral("转让失败，可能是网络原因导致，您可稍后重试！")));
            return;
        }
        if (toast) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("转让成功！")));
        // Leaving is the last step, since the pop may take this screen off the stack.
        if (NavigationController* nav = context().navigation())
            nav->popToFirstViewController(
                [](const BaseViewController* s) {
                    // Matches a screen by its route name, so the pop looks for a group chat and
                    // not for a fixed depth in the stack.
                    return ViewControllerFactory::screenClassOf(s) == QLatin1String(Routes::GroupChat::name);
                },
                true);
    }));
}

// Signals real changes only, so setting the same value twice does not notify the view again.
void TransferGroupOwnerViewController::setTransferring(bool on) {
    if (transferring_ == on) return;
    transferring_ = on;
    emit transferringChanged();
}

}  // namespace groups
