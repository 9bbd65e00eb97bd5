#pragma once
// Every member of a group as avatar tiles, five a row, fifty a page from the server, with the
// owner's and the administrators' badges; searchable on the server with the Return key. By the
// signed-in user's role the grid ends with an invite tile (the friend picker) and a remove tile
// (the member picker): owner and administrators get both; a member gets the invite tile only
// while the group lets members invite, and neither while searching. A member's tile asks the
// server for that member's information and opens the user information screen.

#include "groups/members/MemberPager.h"
#include "groups/members/MemberService.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/GroupsRoutes.h"
#include "ui/RowListModel.h"

#include <QtQml/qqmlregistration.h>
#include <memory>

namespace groups {

struct MemberTile {
    enum Kind { Member = 0, Invite = 1, Remove = 2 };
    QString id;  // the member's user id; "+invite" and "+remove" for the two tiles
    int kind = Member;
    QString name;
    QString avatar;
    QString badge;  // "群主", "管理员" or empty
};

class MemberTileModel : public ui::RowListModel<MemberTile> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("belongs to the all-members grid")
public:
    explicit MemberTileModel(QObject* parent = nullptr);
};

class GroupAllMemController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(MemberTileModel* tiles READ tiles CONSTANT)
    Q_PROPERTY(int footerState READ footerState NOTIFY listChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE textDidChange NOTIFY searchTextChanged)

public:
    static constexpr int kPageSize = 50;
    static inline const QString kInviteId = QStringLiteral("+invite");
    static inline const QString kRemoveId = QStringLiteral("+remove");

    GroupAllMemController(std::shared_ptr<MemberService> service, Routes::GroupAllMembersArgs args,
                          QObject* parent = nullptr);

    MemberTileModel* tiles() { return &tiles_; }
    int footerState() const { return int(pager_.footer()); }
    QString searchText() const { return searchText_; }
    const MemberPager& pager() const { return pager_; }

    void viewDidLoad() override;
    void viewWillAppear() override;

    // The number of tiles and which of the two extra tiles follow the members, by the signed-in
    // user's role in the group.
    struct Extras {
        bool invite = false;
        bool remove = false;
    };
    // An unknown or inconsistent role counts as an ordinary member's.
    static Extras extrasFor(GroupRole::Value myRole, bool searching, bool inviteUserPermission);
    static int itemCount(GroupRole::Value myRole, bool searching, bool inviteUserPermission, int listed);

    Q_INVOKABLE void loadMore();
    // The search field: every edit, and the Return key.
    void textDidChange(const QString& text);
    Q_INVOKABLE void searchReturn(const QString& text);
    // A tile's tap, by its id.
    Q_INVOKABLE void selectTile(const QString& id);
    // The full list as the grid shows it after an invitation or removal made elsewhere.
    void addInvited(const QList<RosterElementEntityPtr>& friends);
    void dropRemoved(const QStringList& uids);

signals:
    void listChanged();
    void searchTextChanged();

private:
    GroupRole::Value myRole() const;
    void refreshUI();
    void updateTitle();

    std::shared_ptr<MemberService> service_;
    GroupEntityPtr groupInfoForInit_;
    MemberPager pager_;
    MemberTileModel tiles_;
    QString searchText_;
};

}  // namespace groups
