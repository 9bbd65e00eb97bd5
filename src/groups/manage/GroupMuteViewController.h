#pragma once
// Muting members: the group's members page by page from the server (20 a page, searched by the
// server on Return), each row with its badges and its "已禁言" mark. A tapped row opens the sheet
// of the eight mute choices; a choice sends the group mute request for that member and the row
// shows or drops its mark when the server agrees. Every member may be chosen, the owner and the
// user included: whether the change is allowed is the server's decision (a refusal is the REST
// client's toast).

#include "groups/manage/GroupManageService.h"
#include "groups/manage/GroupMuteRows.h"
#include "groups/members/MemberPager.h"
#include "shell/navigation/BaseViewController.h"

#include <QStringList>
#include <memory>

namespace groups {

class GroupMuteViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(GroupMuteRowModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool searching READ searching NOTIFY listChanged)
    Q_PROPERTY(int footerState READ footerState NOTIFY listChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
    Q_PROPERTY(QStringList choiceTitles READ choiceTitles CONSTANT)

public:
    static constexpr int kPageSize = 20;

    GroupMuteViewController(std::shared_ptr<GroupManageService> service, QString gid, QObject* parent = nullptr);

    GroupMuteRowModel* rows() { return &rows_; }
    bool searching() const { return pager_.searching(); }
    int footerState() const { return int(pager_.footer()); }
    bool sheetOpen() const { return !sheetFor_.isEmpty(); }
    // The sheet's choices as lookup keys, in order (the view looks them up).
    static QStringList choiceTitles();
    const MemberPager& pager() const { return pager_; }

    void viewDidLoad() override;

    // The footer's action, and a scroll while the list's end is in view.
    Q_INVOKABLE void loadMore();
    // The search field's Return key and its edits.
    Q_INVOKABLE void searchReturn(const QString& text);
    Q_INVOKABLE void textDidChange(const QString& text);
    // A row's tap: the sheet for that member.
    Q_INVOKABLE void groupMenberMuted(const QString& uid);
    // The sheet's choice (0 to 7), and its "取消".
    Q_INVOKABLE void chooseMute(int index);
    Q_INVOKABLE void cancelSheet();
    // Sends the change for the member; the time text is a choice's.
    void muted(const GroupMemberEntityPtr& member, const QString& timeText);

signals:
    void listChanged();
    void sheetChanged();

private:
    GroupMemberEntityPtr memberById(const QString& uid) const;
    void showRows();

    std::shared_ptr<GroupManageService> service_;
    QString gidForInit_;
    MemberPager pager_;
    GroupMuteRowModel rows_;
    QString sheetFor_;  // the member the sheet is open for
};

}  // namespace groups
