#pragma once
// The invite and remove pickers of a group: candidates twenty a page from the server (searchable
// there with the Return key), picked by user id into a strip of pictures beside the search field
// (six fit, more scroll), and "完成" with the number picked, which sends one request for all.
//   GroupAddMemberViewController     "添加成员": the friends who may be invited ("邀请成功！");
//                                    the member avatars' epoch is renewed afterwards.
//   GroupRemoveMemberViewController  "删除成员": every member but the signed-in user, on every
//                                    page ("删除成功"); the server decides who may be removed.
// After success both write the new member count (never below 1) into the group, hand the invited
// friends or the removed ids to the opener's completion, and close.

#include "groups/create/MemberPickRows.h"
#include "groups/members/MemberPager.h"
#include "groups/members/MemberService.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/GroupsRoutes.h"

#include <QStringList>
#include <memory>

namespace groups {

class GroupMemberPicker : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(FriendPickModel* candidates READ candidates CONSTANT)
    Q_PROPERTY(PickedAvatarModel* picked READ picked CONSTANT)
    Q_PROPERTY(int stripWidth READ stripWidth NOTIFY pickedChanged)
    Q_PROPERTY(QString doneTitle READ doneTitle NOTIFY pickedChanged)
    Q_PROPERTY(bool doneEnabled READ doneEnabled NOTIFY doneEnabledChanged)
    Q_PROPERTY(int footerState READ footerState NOTIFY listChanged)
    Q_PROPERTY(bool searchShown READ searchShown NOTIFY listChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE textDidChange NOTIFY searchTextChanged)

public:
    static constexpr int kPageSize = 20;
    static constexpr int kStripItem = 47;
    static constexpr int kStripVisible = 6;

    FriendPickModel* candidates() { return &rows_; }
    PickedAvatarModel* picked() { return &picked_; }
    int stripWidth() const;
    QString doneTitle() const;
    bool doneEnabled() const { return !submitting_; }
    int footerState() const { return int(pager_.footer()); }
    bool searchShown() const { return pager_.searching(); }
    QString searchText() const { return searchText_; }
    const FriendPager& pager() const { return pager_; }
    // The picked ids in picking order.
    QStringList getSelectedItemsSimple() const;

    void viewDidLoad() override;

    Q_INVOKABLE void loadMore();
    // The pull-down of the candidate list.
    Q_INVOKABLE void refresh();
    void textDidChange(const QString& text);
    Q_INVOKABLE void searchReturn(const QString& text);
    // A row's tap and a strip picture's tap: pick or unpick by user id.
    Q_INVOKABLE void selectCandidate(const QString& uid);
    // A row's picture: the user's information.
    Q_INVOKABLE void openInfo(const QString& uid);
    // "完成".
    Q_INVOKABLE void done();

signals:
    void pickedChanged();
    void doneEnabledChanged();
    void listChanged();
    void searchTextChanged();

protected:
    GroupMemberPicker(std::shared_ptr<MemberService> service, GroupEntityPtr group, const QString& viewName,
                      QObject* parent);
    virtual void fetch(int page, int size, const QString& keyword, FriendPager::Done done) = 0;
    virtual void submit(const QStringList& uids, const QList<RosterElementEntityPtr>& picks) = 0;
    virtual bool refreshesOnLoad() const = 0;
    virtual qint64 avatarVersionOf(const RosterElementEntity& f) const = 0;
    virtual void openUser(const RosterElementEntityPtr& user) = 0;

    // The count change after success, written into the cached group and the opener's group.
    void updateCurrentGroupMemberGroupAfterSubmit(const QString& gid, qint64 deltaCount);
    void setSubmitting(bool on);
    void refreshUI();

    std::shared_ptr<MemberService> service_;
    GroupEntityPtr ge_;
    QString gidForInit_;
    FriendPager pager_;
    QList<RosterElementEntityPtr> selectArr_;

private:
    RosterElementEntityPtr candidateById(const QString& uid) const;

    FriendPickModel rows_;
    PickedAvatarModel picked_;
    QString searchText_;
    bool submitting_ = false;
};

class GroupAddMemberViewController : public GroupMemberPicker {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    GroupAddMemberViewController(std::shared_ptr<MemberService> service, Routes::GroupAddMemberArgs args,
                                 QObject* parent = nullptr);

protected:
    void fetch(int page, int size, const QString& keyword, FriendPager::Done done) override;
    void submit(const QStringList& uids, const QList<RosterElementEntityPtr>& picks) override;
    bool refreshesOnLoad() const override { return true; }
    qint64 avatarVersionOf(const RosterElementEntity& f) const override;
    void openUser(const RosterElementEntityPtr& user) override;

private:
    std::function<void(const QList<RosterElementEntityPtr>&)> addMemberCompletion_;
};

class GroupRemoveMemberViewController : public GroupMemberPicker {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    GroupRemoveMemberViewController(std::shared_ptr<MemberService> service, Routes::GroupRemoveMemberArgs args,
                                    QObject* parent = nullptr);

protected:
    void fetch(int page, int size, const QString& keyword, FriendPager::Done done) override;
    void submit(const QStringList& uids, const QList<RosterElementEntityPtr>& picks) override;
    bool refreshesOnLoad() const override { return false; }
    qint64 avatarVersionOf(const RosterElementEntity& f) const override;
    void openUser(const RosterElementEntityPtr& user) override;

private:
    std::function<void(const QStringList&)> removeMemberCompletion_;
};

}  // namespace groups
