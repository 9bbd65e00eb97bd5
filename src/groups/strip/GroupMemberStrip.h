#pragma once
// The member strip at the head of the group information screen: up to twenty member tiles with
// their names and owner or administrator badges, the add tile and, for owners and administrators,
// the remove tile, and under them the row "查看更多群组成员" that opens the full member grid.
//
// The host screen owns the strip and shows it with GroupMemberStripView { controller: ... }. It gives
// the strip its group record (setGroup, again after the role or the permissions changed) and calls
// reload() each time it comes on screen: that renews the account's member-avatar epoch and
// fetches the first page of members (only when the role or the group lets the user see them).
// A failed or empty page keeps the tiles as they were.
//
// Taps: a member tile looks the member up ("userUid" and "groupId") and opens their information
// when the reply has a user and the host is still the top screen; the add and remove tiles open
// the invite and remove pickers (the host reloads the strip when it comes back on screen); the
// "more" row opens the member grid.

#include "groups/strip/MemberStripLayout.h"
#include "groups/strip/MemberStripService.h"
#include "storage/GroupEntity.h"
#include "ui/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

class BaseViewController;

namespace groups {

struct MemberStripTile {
    QString id;      // "m<index>", "add", "remove"
    int tag = 0;     // the tile's index
    QString kind;    // "member", "add", "remove"
    QString uid;     // members only
    QString name;    // members only: the group nickname unless blank, else the nickname
    QString avatar;  // members: the avatar at the account's epoch
    qint64 version = 0;  // that epoch
    QString image;   // add and remove: "group_add", "group_del"
    QString badge;   // lookup key: "群主", "管理员" or empty
    int x = 0;
    int y = 0;
};

class MemberStripTileModel : public ui::RowListModel<MemberStripTile> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("belongs to the member strip")
public:
    explicit MemberStripTileModel(QObject* parent = nullptr);

private:
    void refreshAvatar(const QString& kind, const QString& id);
};

class GroupMemberStrip : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the group information screen")
    Q_PROPERTY(MemberStripTileModel* tiles READ tiles CONSTANT)
    Q_PROPERTY(int screenWidth READ screenWidth WRITE setScreenWidth NOTIFY layoutChanged)
    Q_PROPERTY(int tileSide READ tileSide NOTIFY layoutChanged)
    Q_PROPERTY(int gridHeight READ gridHeight NOTIFY layoutChanged)
    Q_PROPERTY(int headerHeight READ headerHeight NOTIFY layoutChanged)
    Q_PROPERTY(bool showMembers READ showMembers NOTIFY layoutChanged)
    Q_PROPERTY(int moreButtonTop READ moreButtonTop NOTIFY layoutChanged)

public:
    GroupMemberStrip(BaseViewController* host, std::shared_ptr<MemberStripService> service,
                     QObject* parent = nullptr);

    MemberStripTileModel* tiles() { return &tiles_; }
    int screenWidth() const { return screenWidth_; }
    void setScreenWidth(int width);
    int tileSide() const { return layout_.tileSide; }
    int gridHeight() const { return layout_.gridHeight; }
    int headerHeight() const { return layout_.headerHeight; }
    bool showMembers() const { return layout_.showMembers; }
    int moreButtonTop() const { return layout_.moreButtonTop(); }
    const MemberStripLayout& layout() const { return layout_; }
    const QList<GroupMemberEntityPtr>& groupMemList() const { return groupMemList_; }
    GroupEntityPtr group() const { return group_; }

    // The group shown (the host's own record); rebuilds the tiles for its role and permissions.
    void setGroup(const GroupEntityPtr& group);
    // The signed-in user as the host knows it, whose role the record must bear out (the service's
    // user when not given).
    void setViewerUid(const QString& uid) { viewerUid_ = uid; }
    // Rebuilds the tiles from the record and the members as they are now.
    void rebuild();
    // Renews the member-avatar epoch and fetches the first page of members when they are shown.
    void reload();

    Q_INVOKABLE void iconClick(int tag);
    // The "查看更多群组成员" row.
    Q_INVOKABLE void groupMember();

signals:
    void layoutChanged();

private:
    bool isManager() const;

    QPointer<BaseViewController> host_;
    std::shared_ptr<MemberStripService> service_;
    GroupEntityPtr group_;
    QString viewerUid_;
    QList<GroupMemberEntityPtr> groupMemList_;
    MemberStripLayout layout_;
    MemberStripTileModel tiles_;
    int screenWidth_ = 375;
    qint64 epoch_ = 0;
};

}  // namespace groups
