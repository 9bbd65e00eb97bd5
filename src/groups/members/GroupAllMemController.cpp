/*
 * Shows a group's members as a grid of tiles, with invite and remove tiles at the end when the
 * user's role allows them. The pager asks for pages through a function given to it in the
 * constructor, and its changed callback runs refreshUI, which builds the tile list anew from the
 * pager's shown members and the current rights. Taps come back by tile id: the two extra ids open
 * the pickers, whose completions edit the pager's full list, and other ids are looked up on the
 * server as members.
 */
#include "groups/members/GroupAllMemController.h"

#include "foundation/Json.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/GroupsRoutes.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"

namespace groups {

MemberTileModel::MemberTileModel(QObject* parent)
    : RowListModel({{"tileId", [](const MemberTile& t) { return QVariant(t.id); }},
                    {"kind", [](const MemberTile& t) { return QVariant(t.kind); }},
                    {"name", [](const MemberTile& t) { return QVariant(t.name); }},
                    {"avatar", [](const MemberTile& t) { return QVariant(t.avatar); }},
                    {"badge", [](const MemberTile& t) { return QVariant(t.badge); }}},
                   [](const MemberTile& t) { return t.id; }, parent) {}

GroupAllMemController::GroupAllMemController(std::shared_ptr<MemberService> service, Routes::GroupAllMembersArgs args,
                                             QObject* parent)
    : BaseViewController(QStringLiteral("GroupAllMemView"), QStringLiteral("Groups"), parent),
      service_(std::move(service)),
      groupInfoForInit_(std::move(args.datas)),
      pager_(kPageSize,
             [this](int page, int size, const QString& keyword, MemberPager::Done done) {
                 // Reports failure through done instead of just returning, so the pager gets an
                 // answer to its request.
                 if (!service_ || !groupInfoForInit_) return done(false, {});
                 const bool search = !keyword.isEmpty();
                 service_->membersPage(
                     groupInfoForInit_->g_id, page, size, keyword, groupInfoForInit_->viewUserInfoPermission,
                     whileAlive([this, search, page, done](bool ok, const QList<GroupMemberEntityPtr>& list) {
                         // done runs first so that the pager has taken in page 1 before it is
                         // asked for more. With 50 a page, a search whose first page brings 50
                         // members loads page 2 as well; 49 members, or a full page 2, load
                         // nothing further here.
                         done(ok, list);
                         // A full first page of results asks for the next one at once.
                         if (ok && search && page == 1 && list.size() >= kPageSize) pager_.loadMore();
                     }));
             },
             memberIdOf) {
    pager_.changed = [this] { refreshUI(); };
    pager_.failed = [this] {
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("数据加载失败！")));
    };
}

void GroupAllMemController::viewDidLoad() {
    updateTitle();
    pager_.loadMore();
}

// The group record is shared with other screens, so its member count, roles and permissions may
// differ when this screen comes back; title and extra tiles are worked out again.
void GroupAllMemController::viewWillAppear() {
    updateTitle();
    refreshUI();
}

// The member count is text and goes in as it stands: "12" gives "群组成员(12)", and without a group
// the brackets are empty.
void GroupAllMemController::updateTitle() {
    setTitle(QStringLiteral("%1(%2)").arg(mlxTr(QStringLiteral("群组成员")),
                                          groupInfoForInit_ ? groupInfoForInit_->g_member_count : QString()));
}

// The role test has to come before the search test: that order lets managers keep both tiles among
// search results while an ordinary member loses the invite tile there.
GroupAllMemController::Extras GroupAllMemController::extrasFor(GroupRole::Value myRole, bool searching,
                                                               bool inviteUserPermission) {
    if (GroupRole::isManager(myRole)) return {true, true};
    if (searching) return {false, false};
    return {inviteUserPermission, false};
}

GroupRole::Value GroupAllMemController::myRole() const {
    if (!groupInfoForInit_ || !service_) return GroupRole::Unknown;
    return groupInfoForInit_->roleOf(service_->loginRostoer().user_uid);
}

// Adds the extra tiles to the listed members: with 50 listed, a manager has 52 tiles, a member who
// may invite has 51, and the same member has 50 while searching.
int GroupAllMemController::itemCount(GroupRole::Value myRole, bool searching, bool inviteUserPermission, int listed) {
    const Extras e = extrasFor(myRole, searching, inviteUserPermission);
    return listed + (e.invite ? 1 : 0) + (e.remove ? 1 : 0);
}

void GroupAllMemController::refreshUI() {
    QList<MemberTile> tiles;
    const qint64 version = service_ ? service_->memberAvatarEpoch() : 0;
    for (const GroupMemberEntityPtr& m : pager_.shown()) {
        if (!m) continue;
        MemberTile t;
        t.id = m->user_uid;
        // A group nickname made of spaces alone counts as missing. Trimming serves the test only;
        // a name that passes is shown with its spaces.
        t.name = m->nickname_ingroup.trimmed().isEmpty() ? m->nickname : m->nickname_ingroup;
        t.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, m->user_uid, version, t.name);
        if (m->role == u"0") t.badge = mlxTr(QStringLiteral("群主"));
        else if (m->role == u"1") t.badge = mlxTr(QStringLiteral("管理员"));
        tiles.append(t);
    }
    // Without a group there is no role or permission to judge by, so neither extra tile is added.
    const Extras e = groupInfoForInit_ ? extrasFor(myRole(), pager_.searching(),
                                                   groupInfoForInit_->inviteUserPermission)
                                       : Extras{};
    // The extra tiles go after the members and carry fixed ids, by which selectTile tells them
    // from a user id.
    if (e.invite) tiles.append({kInviteId, MemberTile::Invite, QString(), QString(), QString()});
    if (e.remove) tiles.append({kRemoveId, MemberTile::Remove, QString(), QString(), QString()});
    tiles_.sync(tiles);
    emit listChanged();
}

void GroupAllMemController::loadMore() { pager_.loadMore(); }

void GroupAllMemController::textDidChange(const QString& text) {
    // Stops a repeated value from signalling again, as can happen when the view writes back the
    // text it has just read from the property.
    if (text == searchText_) return;
    searchText_ = text;
    emit searchTextChanged();
    if (text.isEmpty()) pager_.clearSearch();  // nothing is searched while typing
}

// Return may bring text that textDidChange has not stored, so it is stored first. The search then
// runs even if the text is unchanged, which lets the user repeat it.
void GroupAllMemController::searchReturn(const QString& text) {
    if (text != searchText_) {
        searchText_ = text;
        emit searchTextChanged();
    }
    pager_.search(text);
}

// Builds member entries from the friends' data without asking the server. Role "2" gives them no
// badge, and as no group nickname is set the tile shows the friend's own nickname.
void GroupAllMemController::addInvited(const QList<RosterElementEntityPtr>& friends) {
    QList<GroupMemberEntityPtr> added;
    for (const RosterElementEntityPtr& f : friends) {
        if (!f) continue;
        auto m = std::make_shared<GroupMemberEntity>();
        m->user_uid = f->user_uid;
        m->g_id = groupInfoForInit_ ? groupInfoForInit_->g_id : QString();
        m->nickname = f->nickname;
        m->role = QStringLiteral("2");
        added.append(m);
    }
    pager_.appendToFull(added);
}

void GroupAllMemController::dropRemoved(const QStringList& uids) { pager_.removeFromFull(uids); }

void GroupAllMemController::selectTile(const QString& id) {
    if (!groupInfoForInit_) return;
    NavigationController* nav = navigationController();
    if (id == kInviteId || id == kRemoveId) {
        // The rights are worked out again at the tap, because the tiles on screen may have been
        // built before a change of role or permission.
        const Extras e = extrasFor(myRole(), pager_.searching(), groupInfoForInit_->inviteUserPermission);
        if (id == kInviteId && e.invite) {
            Routes::GroupAddMemberArgs args;
            args.group = groupInfoForInit_;
            args.addMemberCompletion = whileAlive([this](const QList<RosterElementEntityPtr>& f) { addInvited(f); });
            ViewControllerFactory::open<Routes::GroupAddMember>(nav, args);
        } else if (id == kRemoveId && e.remove) {
            Routes::GroupRemoveMemberArgs args;
            args.group = groupInfoForInit_;
            args.removeMemberCompletion = whileAlive([this](const QStringList& uids) { dropRemoved(uids); });
            ViewControllerFactory::open<Routes::GroupRemoveMember>(nav, args);
        }
        // Returns even when the right is gone, so that "+invite" or "+remove" is not sent to the
        // server as a user id.
        return;
    }
    if (!service_) return;
    service_->personalInformation(id, groupInfoForInit_->g_id, whileAlive([this](std::optional<QVariantMap> info) {
        NavigationController* nav = navigationController();
        // A late reply must not push a screen over another one. After two quick taps, the second
        // reply finds the information screen on top and opens nothing.
        if (!info || !nav || nav->topViewController() != this) return;
        const RosterElementEntityPtr user = KTZToolKits::fromDictionaryToObject<RosterElementEntity>(QVariant(*info));
        if (!user) return;
        // An unset addUserPermission counts as 0, so the last argument is true only for a value of
        // 1.
        ViewControllerFactory::goFriendViewControllerFromGroup(nav, user, false, user->addUserPermission.value_or(0) == 1);
    }));
}

}  // namespace groups
