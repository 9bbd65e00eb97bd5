#pragma once
// A searchable list of one group's members, twenty a page from the server, in two uses:
//   5  the "@" picker of the group chat ("@群成员"): the list starts with "所有人" (user id "-1");
//      a tap hands the member to the chat (GroupMemberViewDelegate) and closes the picker;
//   6  the owner's administrator setting ("设置管理员"): a tap makes an ordinary member an
//      administrator or an administrator ordinary again. The owner's row and one's own row do
//      nothing, and a member's change is not sent again while one for them runs.
// The search runs on the server with the Return key; typing only switches between the full list
// and the previous results.

#include "groups/members/MemberPager.h"
#include "groups/members/MemberService.h"
#include "groups/members/QunsMemTableCell.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/GroupsRoutes.h"

#include <QSet>
#include <memory>

namespace groups {

class QunMemController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(MemberRowModel* members READ members CONSTANT)
    Q_PROPERTY(int footerState READ footerState NOTIFY listChanged)
    Q_PROPERTY(bool emptyHintShown READ emptyHintShown NOTIFY listChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE textDidChange NOTIFY searchTextChanged)

public:
    static constexpr int kUseMention = 5;
    static constexpr int kUseAdministrators = 6;
    static constexpr int kPageSize = 20;

    QunMemController(std::shared_ptr<MemberService> service, Routes::GroupMembersArgs args, QObject* parent = nullptr);

    MemberRowModel* members() { return &rows_; }
    int footerState() const { return int(pager_.footer()); }
    // The full list decides, even while results are shown.
    bool emptyHintShown() const { return fullShown().isEmpty(); }
    QString searchText() const { return searchText_; }
    int usedFor() const { return args_.usedFor; }
    const MemberPager& pager() const { return pager_; }

    void viewDidLoad() override;
    void viewWillAppear() override;

    // The footer's action and the scroll to the end: the next page of the list on show.
    Q_INVOKABLE void loadMore();
    // The search field: every edit, and the Return key.
    void textDidChange(const QString& text);
    Q_INVOKABLE void searchReturn(const QString& text);
    // A row's tap.
    Q_INVOKABLE void selectMember(const QString& uid);

    // A row as this list shows it.
    static MemberRow rowFor(const GroupMemberEntity& m, int usedFor, const QString& ownerUid, const QString& myUid,
                            qint64 avatarVersion);
    // The administrator request's body for a member, and the role the member has after it.

signals:
    void listChanged();
    void searchTextChanged();

private:
    QList<GroupMemberEntityPtr> fullShown() const;
    QList<GroupMemberEntityPtr> shownMembers() const;
    GroupMemberEntityPtr memberById(const QString& uid) const;
    bool isMyself(const GroupMemberEntity& m) const;
    void refreshUI();

    std::shared_ptr<MemberService> service_;
    Routes::GroupMembersArgs args_;
    MemberPager pager_;
    MemberRowModel rows_;
    GroupMemberEntityPtr everyone_;  // use 5, once the first page arrived
    QString searchText_;
    QSet<QString> changing_;  // use 6: members whose change is on its way
};

}  // namespace groups
