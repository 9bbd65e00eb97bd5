/*
 * Shows one group's members by feeding service pages through a pager and turning whichever list is
 * on show into rows. Page replies reach refreshUI through the pager's changed callback, and
 * refreshUI rebuilds each row from the member entities, the group record and the signed-in user
 * before syncing the model. A tap goes the other way: the user id is looked up in the list on
 * show, then the entity is handed to the chat delegate or a role change is requested. Service
 * replies are wrapped in whileAlive because they capture this controller.
 */
#include "groups/members/QunMemController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/GroupMemberViewDelegate.h"
#include "shell/navigation/NavigationController.h"
#include "shell/routes/GroupsRoutes.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"

namespace groups {

namespace {
// A nickname of blanks counts as missing, so "  " falls back to the account nickname; the trimming
// is only for the test, and a name such as " Al " is returned with its spaces.
QString displayName(const GroupMemberEntity& m) {
    return m.nickname_ingroup.trimmed().isEmpty() ? m.nickname : m.nickname_ingroup;
}
}  // namespace

QunMemController::QunMemController(std::shared_ptr<MemberService> service, Routes::GroupMembersArgs args,
                                   QObject* parent)
    : BaseViewController(QStringLiteral("QunMemView"), QStringLiteral("Groups"), parent),
      service_(std::move(service)),
      args_(std::move(args)),
      pager_(kPageSize, nullptr, memberIdOf) {
    // The pager is first built without a fetch function and replaced in the body, where the real
    // one can capture this controller. The changed and failed callbacks have to be set after that
    // replacement, on the pager that stays.
    IMLOG(QStringLiteral("【群成员查看】Intent传进来的参数：usedForForInit=%1, gidForInit=%2, isGroupOwnerForInit=%3")
              .arg(args_.usedFor)
              .arg(args_.gid)
              .arg(args_.isGroupOwner ? 1 : 0));
    if (args_.usedFor == kUseMention) setTitle(mlxTr(QStringLiteral("@群成员")));
    else if (args_.usedFor == kUseAdministrators) setTitle(mlxTr(QStringLiteral("设置管理员")));
    pager_ = MemberPager(
        kPageSize,
        [this](int page, int size, const QString& keyword, MemberPager::Done done) {
            // Without a service the page is reported as failed at once, so the pager still gets
            // its answer.
            if (!service_) return done(false, {});
            // Captured when the request is made, so the reply is judged by the keyword it was
            // asked with, whatever the search field holds by then.
            const bool search = !keyword.isEmpty();
            service_->membersPage(args_.gid, page, size, keyword, true,
                                  whileAlive([this, search, done](bool ok, const QList<GroupMemberEntityPtr>& list) {
                                      // The first successful page of the unfiltered list creates
                                      // the "所有人" entry, even if that page is empty; the
                                      // !everyone_ test keeps later pages from making another. It
                                      // is made before done(), so a refresh caused by the page
                                      // already finds it.
                                      if (ok && !search && args_.usedFor == kUseMention && !everyone_) {
                                          everyone_ = std::make_shared<GroupMemberEntity>();
                                          everyone_->g_id = args_.gid;
                                          everyone_->nickname = mlxTr(QStringLiteral("所有人"));
                                          // The entry carries a user id like a member does, so
                                          // memberById finds it on a tap and the delegate can
                                          // recognise it.
                                          everyone_->user_uid = GroupMemberViewDelegate::kEveryoneUid;
                                          everyone_->chatid = QString();
                                      }
                                      done(ok, list);
                                  }));
        },
        memberIdOf);
    pager_.changed = [this] { refreshUI(); };
    pager_.failed = [this] {
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("数据加载失败！")));
    };
}

void QunMemController::viewDidLoad() {
    // Draws the list before anything is loaded, then asks for the first page.
    refreshUI();
    pager_.loadMore();
}

// Fetches nothing: it redraws the loaded members, so an owner or avatar version that changed while
// another screen was in front shows up.
void QunMemController::viewWillAppear() { refreshUI(); }

// The "所有人" entry is kept outside the pager and put in front here, so it never counts as a loaded
// member: 20 loaded members give 21 rows in use 5 and 20 in use 6.
QList<GroupMemberEntityPtr> QunMemController::fullShown() const {
    QList<GroupMemberEntityPtr> out;
    if (everyone_) out.append(everyone_);
    out.append(pager_.all());
    return out;
}

// Search results come from the pager alone, so the "所有人" entry is absent while searching.
QList<GroupMemberEntityPtr> QunMemController::shownMembers() const {
    return pager_.searching() ? pager_.results() : fullShown();
}

// Searches the list on show, not everything loaded. The result is null when the list has changed
// since the tapped row was drawn and no longer holds that id.
GroupMemberEntityPtr QunMemController::memberById(const QString& uid) const {
    for (const GroupMemberEntityPtr& m : shownMembers())
        if (m && m->user_uid == uid) return m;
    return nullptr;
}

// With nobody signed in the own id is empty, and without the empty checks it would match a member
// whose id is empty too.
bool QunMemController::isMyself(const GroupMemberEntity& m) const {
    const QString me = service_ ? service_->loginRostoer().user_uid : QString();
    return !me.isEmpty() && !m.user_uid.isEmpty() && m.user_uid == me;
}

// Depends only on its arguments. Flags that stay off are still assigned, because ordinaryShown,
// checkShown and others are true by default in MemberRow.
MemberRow QunMemController::rowFor(const GroupMemberEntity& m, int usedFor, const QString& ownerUid,
                                   const QString& myUid, qint64 avatarVersion) {
    MemberRow row;
    row.uid = m.user_uid;
    row.role = m.role;
    row.name = displayName(m);
    row.checkShown = false;
    row.ordinaryShown = false;
    row.checked = m.selected;
    // The owner badge follows the group record's owner id, not the member's role; when the group
    // is not found the id is empty and no row gets the badge.
    const bool owner = !ownerUid.isEmpty() && m.user_uid == ownerUid;
    row.ownerShown = owner;
    const bool myself = !myUid.isEmpty() && !m.user_uid.isEmpty() && m.user_uid == myUid;
    row.myselfShown = myself;
    row.adminShown = false;
    // Role badges belong to use 6 only. Role "1" shows the administrator badge, and role "2" the
    // ordinary one unless the record names that member as owner. Role "0" ends with neither,
    // leaving the owner badge to the id comparison above.
    if (usedFor == kUseAdministrators) {
        row.adminShown = m.role != u"2";
        row.ordinaryShown = m.role == u"2" && !owner;
        if (m.role == u"0") row.adminShown = row.ordinaryShown = false;
    }
    row.mutedShown = false;
    row.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, m.user_uid, avatarVersion, row.name);
    return row;
}

// Owner, own id and avatar version are read once per refresh, so all rows agree. listChanged is
// emitted even when the rows are the same, because the footer state and the empty hint are
// notified through it as well.
void QunMemController::refreshUI() {
    const GroupEntityPtr group = service_ ? service_->getGroupInfoByGid(args_.gid) : nullptr;
    const QString owner = group ? group->g_owner_user_uid : QString();
    const QString me = service_ ? service_->loginRostoer().user_uid : QString();
    const qint64 version = service_ ? service_->memberAvatarEpoch() : 0;
    QList<MemberRow> rows;
    for (const GroupMemberEntityPtr& m : shownMembers())
        if (m) rows.append(rowFor(*m, args_.usedFor, owner, me, version));
    rows_.sync(rows);
    IMLOG(QStringLiteral("【群成员管理界面】界面刷新了哦！"));
    emit listChanged();
}

void QunMemController::loadMore() { pager_.loadMore(); }

void QunMemController::textDidChange(const QString& text) {
    // Stops a text field bound to searchText from looping when the change signal makes it write
    // the same text back.
    if (text == searchText_) return;
    searchText_ = text;
    emit searchTextChanged();
    // Any text switches to the results and an empty one back to the full list; the server is asked
    // only in searchReturn.
    pager_.setSearching(!text.isEmpty());
    refreshUI();
}

void QunMemController::searchReturn(const QString& text) {
    if (text != searchText_) {
        searchText_ = text;
        emit searchTextChanged();
    }
    // Runs even when the text is unchanged, since textDidChange has usually stored it already by
    // the time Return is pressed.
    pager_.search(text);
}

void QunMemController::selectMember(const QString& uid) {
    const GroupMemberEntityPtr m = memberById(uid);
    if (!m) return;
    if (args_.usedFor == kUseMention) {
        auto* delegate = qobject_cast<GroupMemberViewDelegate*>(args_.delegate.data());
        if (!delegate) return;
        // The member is handed over before the screen is popped, and nothing of this controller is
        // used after the pop. Without a delegate the tap does nothing and the picker stays open.
        delegate->awokeFriendModel(*m);
        if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
        return;
    }
    if (args_.usedFor != kUseAdministrators || !service_) return;
    // Neither the owner nor oneself changes role here.
    const GroupEntityPtr group = service_->getGroupInfoByGid(args_.gid);
    // Either the role or the group record is enough to recognise the owner, so a missing record
    // leaves the role check in force.
    if (m->role == u"0" || (group && group->g_owner_user_uid == m->user_uid) || isMyself(*m)) return;
    // Until the reply arrives the entity still has its old role, so a second tap would work out
    // the same change and send it twice.
    if (changing_.contains(uid)) return;
    changing_.insert(uid);
    // An administrator ("1") becomes an ordinary member, anyone else an administrator.
    const bool administrator = m->role != u"1";
    // Fixed at the time of the tap and captured, so the reply writes exactly the role that was
    // requested: "1" gives "2", and "2" gives "1".
    const QString role = administrator ? QStringLiteral("1") : QStringLiteral("2");
    service_->setAdministrator(args_.gid, uid, administrator, whileAlive([this, uid, role](bool ok) {
                                     // Cleared before the result is looked at, so a failed change
                                     // can be tried again. The entity's role is touched only on
                                     // success, which keeps the badge true to the server.
                                     changing_.remove(uid);
                                     if (!ok) return;  // the REST client showed why
                                     pager_.updateEverywhere(uid, [&](GroupMemberEntityPtr& e) {
                                         if (e) e->role = role;
                                     });
                                 }));
}

}  // namespace groups
