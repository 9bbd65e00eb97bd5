#pragma once
// Creating a group: the user picks friends from the letter-sectioned friend list (searchable by
// name, upper-cased pinyin and remark), sees the picks as a strip of pictures (six fit; more
// scroll), presses "完成", names the group in a prompt (at most 30 UTF-16 units; empty is
// allowed: the server names it), and the group is created with the picks in picking order and the
// creator last. On success the new group's chat takes the picker's place on the stack.
//
// The marks are the roster records' own isSel flags, shared with every screen: they are cleared
// when the picker loads and when it goes.

#include "groups/QunService.h"
#include "groups/create/MemberPickRows.h"
#include "shell/navigation/BaseViewController.h"

#include "contacts/tab/ContactViewModel.h"

#include <QStringList>
#include <memory>

namespace groups {

class QunSelectMemberViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(FriendPickModel* friends READ friends CONSTANT)
    Q_PROPERTY(PickedAvatarModel* picked READ picked CONSTANT)
    Q_PROPERTY(QStringList indexes READ indexes NOTIFY indexesChanged)
    Q_PROPERTY(int stripWidth READ stripWidth NOTIFY pickedChanged)
    Q_PROPERTY(QString doneTitle READ doneTitle NOTIFY pickedChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE textDidChange NOTIFY searchTextChanged)
    Q_PROPERTY(bool namePromptOpen READ namePromptOpen NOTIFY namePromptOpenChanged)

public:
    static constexpr int kMaxNameLength = 30;
    static constexpr int kStripItem = 47;  // a 37-point picture and 10 points between pictures
    static constexpr int kStripVisible = 6;

    QunSelectMemberViewController(std::shared_ptr<QunService> service, QString gid, QObject* parent = nullptr);
    ~QunSelectMemberViewController() override;

    FriendPickModel* friends() { return &friends_; }
    PickedAvatarModel* picked() { return &picked_; }
    QStringList indexes() const { return indexes_; }
    int stripWidth() const;
    QString doneTitle() const;
    QString searchText() const { return searchText_; }
    bool namePromptOpen() const { return namePromptOpen_; }
    // The picked friends' ids in picking order.
    QStringList getSelectedItemsSimple() const;

    void viewDidLoad() override;

    // A row's tap: picks or unpicks the friend.
    Q_INVOKABLE void selectFriend(const QString& uid);
    // A strip picture's tap: unpicks the friend.
    Q_INVOKABLE void unpickFromStrip(const QString& uid);
    // A row's picture: the friend's information.
    Q_INVOKABLE void openFriendInfo(const QString& uid);
    // The search field's text (upper-cased for the search).
    void textDidChange(const QString& text);
    // "完成": the name prompt, when something is picked.
    Q_INVOKABLE void done();
    // The prompt's "确定" with the typed name, and its "取消".
    Q_INVOKABLE void confirmName(const QString& name);
    Q_INVOKABLE void cancelName();
    // Creates the group with the name.
    void subitActiongname(const QString& name);

    // "members" of the request: [{"userUid": id}] for the picks in order, then the creator
    // (when known and something is picked), as compact JSON.
    static QString membersJson(const QStringList& pickedUids, const QString& creatorUid);

signals:
    void indexesChanged();
    void pickedChanged();
    void searchTextChanged();
    void namePromptOpenChanged();

private:
    void addSelectData(const RosterElementEntityPtr& f);
    void showSections(const SectionList& sections);
    void refreshRow(const RosterElementEntityPtr& f);
    RosterElementEntityPtr friendById(const QString& uid) const;
    void setNamePromptOpen(bool open);

    std::shared_ptr<QunService> service_;
    QString gidForInit_;
    std::unique_ptr<ContactViewModel> viewModel_;  // made with the stack's timers
    FriendPickModel friends_;
    PickedAvatarModel picked_;
    QStringList indexes_;
    QList<RosterElementEntityPtr> allContactArr_;
    QList<RosterElementEntityPtr> selectArr_;
    QList<RosterElementEntityPtr> searchArr_;
    QString searchText_;
    bool namePromptOpen_ = false;
    bool submitting_ = false;
};

}  // namespace groups
