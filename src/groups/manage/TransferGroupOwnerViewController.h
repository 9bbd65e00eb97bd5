#pragma once
// Owner transfer: the group's members except the signed-in user, page by page from the server (20
// a page, searched by the server on Return); the owner marks one member (a second tap removes the
// mark, which survives switching between the list and the results) and taps "完成". The transfer
// is confirmed first and, at the confirmation, the device must still know the user as the group's
// owner. On success the cached group names the new owner, the user becomes an ordinary member,
// the groups table follows, and the stack goes back to the group chat below.

#include "contacts/picker/ContactMsgTableCell.h"
#include "groups/manage/GroupManageService.h"
#include "groups/members/MemberPager.h"
#include "shell/navigation/BaseViewController.h"

#include <memory>

namespace groups {

class TransferGroupOwnerViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(contacts::ContactMsgRowModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool searching READ searching NOTIFY listChanged)
    Q_PROPERTY(int footerState READ footerState NOTIFY listChanged)
    Q_PROPERTY(bool transferring READ transferring NOTIFY transferringChanged)

public:
    static constexpr int kPageSize = 20;

    TransferGroupOwnerViewController(std::shared_ptr<GroupManageService> service, QString gid,
                                     QObject* parent = nullptr);

    contacts::ContactMsgRowModel* rows() { return &rows_; }
    bool searching() const { return pager_.searching(); }
    int footerState() const { return int(pager_.footer()); }
    bool transferring() const { return transferring_; }
    const MemberPager& pager() const { return pager_; }
    // The marked member's id, empty when none.
    QString markedUid() const { return entity_ ? entity_->user_uid : QString(); }

    void viewDidLoad() override;

    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void searchReturn(const QString& text);
    Q_INVOKABLE void textDidChange(const QString& text);
    // A row's tap: marks the member, or removes the mark from the marked one.
    Q_INVOKABLE void selectMember(const QString& uid);
    // A row's avatar: the member's information.
    Q_INVOKABLE void openMemberInfo(const QString& uid);
    // "完成": asks to confirm the transfer to the marked member.
    Q_INVOKABLE void done();
    // The confirmation's "确定": transfers when the user still owns the group.
    void confirmTransfer();

signals:
    void listChanged();
    void transferringChanged();

private:
    GroupMemberEntityPtr memberById(const QString& uid) const;
    QString displayName(const GroupMemberEntity& m) const;
    void showRows();
    void setTransferring(bool on);

    std::shared_ptr<GroupManageService> service_;
    QString gidForInit_;
    MemberPager pager_;
    contacts::ContactMsgRowModel rows_;
    GroupMemberEntityPtr entity_;
    bool transferring_ = false;
};

}  // namespace groups
