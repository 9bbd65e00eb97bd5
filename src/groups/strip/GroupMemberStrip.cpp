/*
 * Builds the tiles of a group's member strip and handles their taps. Group, screen width and
 * member list all feed rebuild, which computes the layout, makes one tile per index and syncs the
 * tile model. The host sets the group first and then calls reload, which renews the avatar epoch
 * and fetches members whose arrival leads back to rebuild. Replies can outlive the strip or its
 * screen, so they hold guarded pointers and check them before use.
 */
#include "groups/strip/GroupMemberStrip.h"

#include "engine/QunProvider.h"
#include "foundation/MLXLanguageManager.h"
#include "groups/strip/MemberAvatarEpoch.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/GroupsRoutes.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"

namespace groups {

MemberStripTileModel::MemberStripTileModel(QObject* parent)
    : RowListModel({{"tag", [](const MemberStripTile& t) { return QVariant(t.tag); }},
                    {"kind", [](const MemberStripTile& t) { return QVariant(t.kind); }},
                    {"uid", [](const MemberStripTile& t) { return QVariant(t.uid); }},
                    {"name", [](const MemberStripTile& t) { return QVariant(t.name); }},
                    {"avatar", [](const MemberStripTile& t) { return QVariant(t.avatar); }},
                    {"image", [](const MemberStripTile& t) { return QVariant(t.image); }},
                    {"badge", [](const MemberStripTile& t) { return QVariant(t.badge); }},
                    {"tileX", [](const MemberStripTile& t) { return QVariant(t.x); }},
                    {"tileY", [](const MemberStripTile& t) { return QVariant(t.y); }}},
                   [](const MemberStripTile& t) { return t.id; }, parent) {
    // The model listens for avatar changes itself, so a new picture reaches its tiles without a
    // rebuild of the strip; passing this as context ends the connection with the model.
    connect(&ui::AvatarImages::instance(), &ui::AvatarImages::changed, this,
            [this](const QString& kind, const QString& id) { refreshAvatar(kind, id); });
}

void MemberStripTileModel::refreshAvatar(const QString& kind, const QString& id) {
    if (kind != ui::AvatarImages::kUser) return;
    // The tile ids are collected first and updated afterwards, so the rows are not changed while
    // they are being walked. Tiles are matched by user id but updated by tile id, since the model
    // is keyed by the latter.
    QStringList ids;
    for (const MemberStripTile& t : rows())
        if (t.uid == id) ids << t.id;
    for (const QString& tile : ids)
        update(tile, [](MemberStripTile& row) {
            row.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, row.uid, row.version, row.name);
        });
}

GroupMemberStrip::GroupMemberStrip(BaseViewController* host, std::shared_ptr<MemberStripService> service,
                                   QObject* parent)
    : QObject(parent), host_(host), service_(std::move(service)) {
    // Takes the epoch as it stands; only reload() renews it. The rebuild that follows gives the
    // view a usable layout before any group is set.
    epoch_ = MemberAvatarEpoch::current(service_ ? service_->myUid() : QString());
    rebuild();
}

void GroupMemberStrip::setScreenWidth(int width) {
    // Widths of zero or less are ignored, keeping the last usable one, and an unchanged width
    // causes neither a rebuild nor a signal.
    if (width <= 0 || width == screenWidth_) return;
    screenWidth_ = width;
    rebuild();
}

void GroupMemberStrip::setGroup(const GroupEntityPtr& group) {
    // Only the tiles are redone, from the members already held; fetching them is left to reload().
    group_ = group;
    rebuild();
}

bool GroupMemberStrip::isManager() const {
    // The host's viewer id wins over the service's. setViewerUid does not rebuild, so it has to be
    // called before setGroup or rebuild to affect the tiles.
    const QString me = !viewerUid_.isEmpty() ? viewerUid_ : service_ ? service_->myUid() : QString();
    return group_ && GroupRole::isManager(group_->roleOf(me));
}

void GroupMemberStrip::rebuild() {
    MemberStripInput in;
    in.manager = isManager();
    in.viewUserInfoPermission = group_ && group_->viewUserInfoPermission;
    in.inviteUserPermission = group_ && group_->inviteUserPermission;
    // The layout must be computed from the present list size, because the loop below uses its
    // member indices directly in groupMemList_.at(i).
    in.memberCount = int(groupMemList_.size());
    in.screenWidth = screenWidth_;
    layout_ = memberStripLayout(in);
    // An ordinary member of a group that hides its members: none are kept.
    if (!layout_.showMembers) groupMemList_.clear();

    QList<MemberStripTile> rows;
    // A manager gets two tiles beyond the members: with 5 member tiles the indices run from 0 to
    // 6, and the last two become the add and remove tiles. For others the layout's own count
    // decides.
    const int count = in.manager ? layout_.memberTiles + 2 : layout_.tileCount();
    for (int i = 0; i < count; ++i) {
        MemberStripTile t;
        t.tag = i;
        const QRect r = layout_.tileRect(i);
        t.x = r.x();
        t.y = r.y();
        if (layout_.isMemberTile(i)) {
            const GroupMemberEntityPtr& m = groupMemList_.at(i);
            // Named by position rather than by user, so ids stay distinct even if the server lists
            // a user twice.
            t.id = QStringLiteral("m%1").arg(i);
            t.kind = QStringLiteral("member");
            t.uid = m->user_uid;
            t.name = QunProvider::getNickNameInGroup(m->nickname, m->nickname_ingroup);
            t.version = epoch_;
            t.avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, m->user_uid, epoch_, t.name);
            if (m->role == QLatin1String("0")) t.badge = QStringLiteral(MLX_KEY("群主"));
            else if (m->role == QLatin1String("1")) t.badge = QStringLiteral(MLX_KEY("管理员"));
        } else if (layout_.isAddTile(i)) {
            t.id = QStringLiteral("add");
            t.kind = QStringLiteral("add");
            t.image = QStringLiteral("group_add");
        } else {
            t.id = QStringLiteral("remove");
            t.kind = QStringLiteral("remove");
            t.image = QStringLiteral("group_del");
        }
        rows.append(t);
    }
    // The tiles are in place before layoutChanged, so a handler that reads the new heights finds
    // the rows they belong to.
    tiles_.sync(rows);
    emit layoutChanged();
}

void GroupMemberStrip::reload() {
    // Renewed and rebuilt before the fetch, so the tiles already on show take new avatar addresses
    // even if the request fails. The rebuild also refreshes layout_.showMembers, which the next
    // check relies on.
    epoch_ = MemberAvatarEpoch::renew(service_ ? service_->myUid() : QString());
    rebuild();
    if (!group_ || !service_ || !layout_.showMembers) return;
    if (host_)
        if (Toast* toast = host_->context().toast()) toast->showLoadingWithContent(mlxTr(QStringLiteral("请稍候")));
    QPointer<GroupMemberStrip> self(this);
    // Remembers which record the request was for. The reply is dropped if setGroup has replaced it
    // meanwhile; the comparison is by pointer, so members of one group never land under another.
    const GroupEntityPtr asked = group_;
    service_->groupMembers(group_->g_id, MemberStripLayout::kPageSize, group_->viewUserInfoPermission,
                           [self, asked](bool ok, const MemberStripService::Members& members) {
                               if (!self) return;
                               // The loading toast goes before the result is checked, otherwise a
                               // failed or empty reply would leave it standing.
                               if (self->host_)
                                   if (Toast* toast = self->host_->context().toast()) toast->removeToast();
                               if (!ok || members.isEmpty() || self->group_ != asked) return;
                               // Keeps at most one page even if the reply holds more. The rebuild
                               // after it applies the current role and permissions, and empties
                               // the list again if members may no longer be shown.
                               self->groupMemList_ = members.mid(0, MemberStripLayout::kPageSize);
                               self->rebuild();
                               // Where each user has one avatar version (not the epoch), a visit
                               // downloads the members' pictures again instead.
                               ui::AvatarImages& avatars = ui::AvatarImages::instance();
                               if (avatars.hasIdentities())
                                   for (const MemberStripTile& t : self->tiles_.rows())
                                       if (!t.uid.isEmpty()) avatars.refresh(ui::AvatarImages::kUser, t.uid);
                           });
}

void GroupMemberStrip::iconClick(int tag) {
    if (!group_) return;
    // The tag comes from the view, so it is checked against the list as well as the layout before
    // it is used as an index.
    if (layout_.isMemberTile(tag) && tag < groupMemList_.size()) {
        if (!service_) return;
        QPointer<GroupMemberStrip> self(this);
        service_->personalInformation(groupMemList_.at(tag)->user_uid, group_->g_id,
                                      [self](const RosterElementEntityPtr& user) {
                                          // Both the strip and its host may be gone by the time
                                          // the reply arrives, and a null user means there is
                                          // nothing to open.
                                          if (!self || !user || !self->host_) return;
                                          NavigationController* nav = self->host_->context().navigation();
                                          // Only while the strip's screen is still the one in front.
                                          if (!nav || nav->topViewController() != self->host_) return;
                                          // A missing permission counts as 0, so adding as a
                                          // friend is offered only when the reply says 1.
                                          const bool addFriend = user->addUserPermission.value_or(0) == 1;
                                          ViewControllerFactory::goFriendViewControllerFromGroup(
                                              nav, user, false, addFriend);
                                      });
    } else if (host_ && layout_.isAddTile(tag)) {
        Routes::GroupAddMemberArgs args;
        args.group = group_;
        ViewControllerFactory::open<Routes::GroupAddMember>(host_->context().navigation(), args);
    } else if (host_ && layout_.isRemoveTile(tag)) {
        Routes::GroupRemoveMemberArgs args;
        args.group = group_;
        ViewControllerFactory::open<Routes::GroupRemoveMember>(host_->context().navigation(), args);
    }
}

void GroupMemberStrip::groupMember() {
    if (!group_ || !host_) return;
    ViewControllerFactory::goGroupMemberController(host_->context().navigation(), group_);
}

}  // namespace groups
