/*
 * Lets the user pick several people from a paged, searchable list and sends one request for the
 * whole choice. The pager asks the subclass for pages through fetch() and reports each change to
 * refreshUI(), which rebuilds the rows. Picks live apart from the pager in selectArr_, so
 * searching or reloading does not lose them. done() hands the picks to the subclass's submit(),
 * which locks the button, calls the service and, on success, updates the count, runs the opener's
 * completion and pops the page.
 */
#include "groups/members/GroupMemberPicker.h"

#include "foundation/Json.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/GroupsRoutes.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"

namespace groups {

// gidForInit_ reads ge_, not the moved-from parameter, so ge_ must stay declared before it. A null
// group gives an empty id.
GroupMemberPicker::GroupMemberPicker(std::shared_ptr<MemberService> service, GroupEntityPtr group,
                                     const QString& viewName, QObject* parent)
    : BaseViewController(viewName, QStringLiteral("Groups"), parent),
      service_(std::move(service)),
      ge_(std::move(group)),
      gidForInit_(ge_ ? ge_->g_id : QString()),
      pager_(kPageSize,
             [this](int page, int size, const QString& keyword, FriendPager::Done done) {
                 // fetch() is pure virtual here, so the pager must not be asked for a page until
                 // the subclass is constructed; the first request comes from viewDidLoad().
                 fetch(page, size, keyword, std::move(done));
             },
             friendIdOf) {
    pager_.changed = [this] { refreshUI(); };
}

void GroupMemberPicker::viewDidLoad() {
    // On a new pager both branches request page 1. Run again later, refresh() would start over
    // while loadMore() would continue with the next page.
    if (refreshesOnLoad()) refresh();
    else pager_.loadMore();
}

int GroupMemberPicker::stripWidth() const {
    const int n = int(selectArr_.size());
    // Three picks give 47 * 3 + 4 = 145; six or more stay at 286, and none gives 0 so the strip
    // takes no room.
    return n == 0 ? 0 : kStripItem * std::min(n, kStripVisible) + 4;
}

QString GroupMemberPicker::doneTitle() const {
    const QString done = mlxTr(QStringLiteral("完成"));
    return selectArr_.isEmpty() ? done : QStringLiteral("%1(%2)").arg(done).arg(selectArr_.size());
}

QStringList GroupMemberPicker::getSelectedItemsSimple() const {
    QStringList out;
    for (const RosterElementEntityPtr& f : selectArr_) out << f->user_uid;
    return out;
}

void GroupMemberPicker::refreshUI() {
    // Selection is looked up by user id, not by object, so a row stays ticked when a reload brings
    // a new entity for the same person.
    const QStringList picks = getSelectedItemsSimple();
    QList<FriendPickRow> rows;
    for (const RosterElementEntityPtr& f : pager_.shown()) {
        if (!f) continue;
        FriendPickRow row;
        row.uid = f->user_uid;
        row.name = f->nickname;
        row.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, f->user_uid, avatarVersionOf(*f), f->nickname);
        row.selected = picks.contains(f->user_uid);
        rows.append(row);
    }
    rows_.sync(rows);
    emit listChanged();
}

void GroupMemberPicker::loadMore() { pager_.loadMore(); }

void GroupMemberPicker::refresh() { pager_.restart(); }

void GroupMemberPicker::textDidChange(const QString& text) {
    // An unchanged text ends here, which stops a two-way binding on searchText from echoing back.
    // searchReturn() has no such exit, so pressing Return twice searches again.
    if (text == searchText_) return;
    searchText_ = text;
    emit searchTextChanged();
    if (text.isEmpty()) pager_.clearSearch();  // nothing is searched while typing
}

void GroupMemberPicker::searchReturn(const QString& text) {
    if (text != searchText_) {
        searchText_ = text;
        emit searchTextChanged();
    }
    // clearSearch() also empties the results and drops a late reply, which search() with an empty
    // keyword would not do.
    if (text.isEmpty()) pager_.clearSearch();
    else pager_.search(text);
}

RosterElementEntityPtr GroupMemberPicker::candidateById(const QString& uid) const {
    // The list on show comes first, then both full lists, because the uid may belong to an entry
    // that the current mode hides.
    for (const FriendPager::Items* list : {&pager_.shown(), &pager_.all(), &pager_.results()})
        for (const RosterElementEntityPtr& f : *list)
            if (f && f->user_uid == uid) return f;
    return nullptr;
}

void GroupMemberPicker::selectCandidate(const QString& uid) {
    // The ids are built from selectArr_ in the same order, so this index is also valid for
    // removing from selectArr_. Unpicking therefore works even when the person is in none of the
    // loaded lists.
    const qsizetype at = getSelectedItemsSimple().indexOf(uid);
    if (at >= 0) {
        selectArr_.removeAt(at);
        picked_.remove(uid);
    } else {
        const RosterElementEntityPtr f = candidateById(uid);
        // An id that is not loaded changes nothing and emits nothing. This also keeps null entries
        // out of selectArr_, which getSelectedItemsSimple() dereferences unchecked.
        if (!f) return;
        selectArr_.append(f);
        picked_.append({uid, ui::AvatarImages::url(ui::AvatarImages::kUser, uid, avatarVersionOf(*f), f->nickname)});
    }
    // A negative index means the person was not picked before this call, so the row becomes
    // selected; otherwise it is cleared.
    rows_.update(uid, [&](FriendPickRow& row) { row.selected = at < 0; });
    emit pickedChanged();
}

void GroupMemberPicker::openInfo(const QString& uid) {
    if (!service_) return;
    service_->personalInformation(uid, gidForInit_, whileAlive([this](std::optional<QVariantMap> info) {
        NavigationController* nav = navigationController();
        // The reply may come after the user has opened another page, and pushing the profile then
        // would cover it.
        if (!info || !nav || nav->topViewController() != this) return;
        const RosterElementEntityPtr user = KTZToolKits::fromDictionaryToObject<RosterElementEntity>(QVariant(*info));
        if (user) openUser(user);
    }));
}

void GroupMemberPicker::setSubmitting(bool on) {
    if (submitting_ == on) return;
    submitting_ = on;
    emit doneEnabledChanged();
}

void GroupMemberPicker::done() {
    // The button stays enabled with no picks, so the empty case is stopped here, as is a second
    // tap during a request. Both submit() overrides rely on the service_ check and use it
    // directly.
    if (selectArr_.isEmpty() || submitting_ || !service_) return;
    submit(getSelectedItemsSimple(), selectArr_);
}

void GroupMemberPicker::updateCurrentGroupMemberGroupAfterSubmit(const QString& gid, qint64 deltaCount) {
    // The service counted the members in the device's record; the group the screen was opened
    // with shows that count (or its own when the device does not list the group).
    if (!ge_) return;
    // AccountMemberService has already applied the change to the cached record before replying, so
    // that count is copied: adding 3 invited to 13 again would give 16. The else branch applies
    // the change itself, since no record was found.
    if (const GroupEntityPtr cached = service_ ? service_->getGroupInfoByGid(gid) : nullptr)
        ge_->g_member_count = cached->g_member_count;
    else
        ge_->g_member_count = QString::number(memberCountAfter(ge_->g_member_count, deltaCount));
}

// ---- inviting ----

GroupAddMemberViewController::GroupAddMemberViewController(std::shared_ptr<MemberService> service,
                                                           Routes::GroupAddMemberArgs args, QObject* parent)
    : GroupMemberPicker(std::move(service), args.group, QStringLiteral("GroupMemberPickerView"), parent),
      addMemberCompletion_(std::move(args.addMemberCompletion)) {
    setTitle(mlxTr(QStringLiteral("添加成员")));
}

void GroupAddMemberViewController::fetch(int page, int size, const QString& keyword, FriendPager::Done done) {
    // A failure must still be reported: the pager keeps its list marked in flight until it gets a
    // reply and would refuse further requests.
    if (!service_) return done(false, {});
    service_->invitableFriendsPage(gidForInit_, page, size, keyword, whileAlive(done));
}

qint64 GroupAddMemberViewController::avatarVersionOf(const RosterElementEntity& f) const {
    return f.avatarVersion > 0 ? f.avatarVersion : 0;
}

void GroupAddMemberViewController::openUser(const RosterElementEntityPtr& user) {
    // A missing permission counts as 0; only the value 1 passes true.
    ViewControllerFactory::goAddFriendViewController(navigationController(), user, false,
                                                     user->addUserPermission.value_or(0) == 1);
}

void GroupAddMemberViewController::submit(const QStringList& uids, const QList<RosterElementEntityPtr>& picks) {
    // Set before the call because the service can reply at once when the account is gone; set
    // afterwards, the flag would stay on and block done().
    setSubmitting(true);
    Toast* toast = context().toast();
    if (toast) toast->showGlobalHUD(true);
    // The toast can be destroyed before the reply, and the QPointer then turns null.
    const QPointer<Toast> guard(toast);
    service_->invite(gidForInit_, uids, whileAlive([this, guard, picks](bool ok) {
        setSubmitting(false);
        if (guard) guard->showGlobalHUD(false);
        if (!ok) return;  // the REST client showed why; the picks stay
        // The count is written before the completion runs, so the opener already finds the new
        // value in the shared group object.
        updateCurrentGroupMemberGroupAfterSubmit(gidForInit_, picks.size());
        if (addMemberCompletion_) addMemberCompletion_(picks);
        if (guard) guard->showUserDefineToast_OK(mlxTr(QStringLiteral("邀请成功！")));
        if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
    }));
}

// ---- removing ----

GroupRemoveMemberViewController::GroupRemoveMemberViewController(std::shared_ptr<MemberService> service,
                                                                 Routes::GroupRemoveMemberArgs args, QObject* parent)
    : GroupMemberPicker(std::move(service), args.group, QStringLiteral("GroupMemberPickerView"), parent),
      removeMemberCompletion_(std::move(args.removeMemberCompletion)) {
    setTitle(mlxTr(QStringLiteral("删除成员")));
    // Must precede the first page, since the pager filters entries only as they arrive. An empty
    // id excludes nobody.
    if (service_) pager_.setExcludedId(service_->loginRostoer().user_uid);
    pager_.failed = [this] {
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("数据加载失败！")));
    };
}

void GroupRemoveMemberViewController::fetch(int page, int size, const QString& keyword, FriendPager::Done done) {
    if (!service_) return done(false, {});
    service_->membersPage(gidForInit_, page, size, keyword, true,
                          whileAlive([done](bool ok, const QList<GroupMemberEntityPtr>& members) {
                              QList<RosterElementEntityPtr> out;
                              // Members are converted to the friend type so that both pickers can
                              // share one pager and row builder.
                              for (const GroupMemberEntityPtr& m : members)
                                  if (m) out.append(std::make_shared<RosterElementEntity>(m->transformToRosterElementEntity()));
                              done(ok, out);
                          }));
}

qint64 GroupRemoveMemberViewController::avatarVersionOf(const RosterElementEntity&) const {
    // One version serves every member, whatever the entity holds, unlike the invite picker's
    // version per friend.
    return service_ ? service_->memberAvatarEpoch() : 0;
}

void GroupRemoveMemberViewController::openUser(const RosterElementEntityPtr& user) {
    ViewControllerFactory::goFriendViewControllerFromGroup(navigationController(), user, false,
                                                           user->addUserPermission.value_or(0) == 1);
}

void GroupRemoveMemberViewController::submit(const QStringList& uids, const QList<RosterElementEntityPtr>&) {
    // Only for a group the device lists and a signed-in user.
    if (!service_->getGroupInfoByGid(gidForInit_) || service_->loginRostoer().user_uid.isEmpty()) return;
    // Reached only after the checks above, so an early return leaves the button usable.
    setSubmitting(true);
    Toast* toast = context().toast();
    if (toast) toast->showGlobalHUD(true);
    const QPointer<Toast> guard(toast);
    service_->removeMembers(gidForInit_, uids, whileAlive([this, guard, uids](bool ok) {
        setSubmitting(false);
        if (guard) guard->showGlobalHUD(false);
        if (!ok) return;
        // Removing three members passes -3, and memberCountAfter() keeps the result at 1 or more.
        updateCurrentGroupMemberGroupAfterSubmit(gidForInit_, -qint64(uids.size()));
        if (removeMemberCompletion_) removeMemberCompletion_(uids);
        if (guard) guard->showUserDefineToast_OK(mlxTr(QStringLiteral("删除成功")));
        if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
    }));
}

}  // namespace groups
