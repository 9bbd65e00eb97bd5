#pragma once
// The forward contact picker ("通讯录"), the second step of forwarding a message: the friends in
// letter sections (as the contacts tab groups them) under a "群聊" row that opens the forward
// group picker, the search ("搜索") as a picker of a friend or a group, the count line and the
// empty hint. A tap on a friend forwards the message to that friend at once and returns to the
// root of the stack once the engine has reported; a group chosen in the search gets it the same
// way (a text returns to the screen below instead). A tap on a friend's avatar opens the user's
// information. A kind of message that is not forwarded leaves the screen as it is.
//
// The roster arrives through the contacts service (any thread), is grouped by the contacts'
// ContactViewModel and reaches the rows throttled, on the main thread; online changes refresh
// the rows without regrouping.

#include "chatextras/forward/ForwardFlow.h"
#include "chatextras/forward/ForwardRule.h"
#include "contacts/tab/ContactRowModel.h"
#include "contacts/tab/ContactViewModel.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/ChatExtrasRoutes.h"

#include <memory>

class ForWrodContactViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(ContactRowModel* rows READ rows CONSTANT)
    Q_PROPERTY(QStringList indexTitles READ indexTitles NOTIFY sectionsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY sectionsChanged)
    Q_PROPERTY(bool emptyHintVisible READ emptyHintVisible NOTIFY sectionsChanged)

public:
    explicit ForWrodContactViewController(Routes::ForwardContactArgs args, QObject* parent = nullptr);
    ~ForWrodContactViewController() override;

    ContactRowModel* rows() { return &rows_; }
    QStringList indexTitles() const;
    // " %zd %@": a blank, the number of friends, a blank and "个好友".
    QString countText() const;
    bool emptyHintVisible() const { return emptyHintVisible_; }
    bool forwarding() const { return forwarding_; }
    ContactViewModel* viewModel() const { return viewModel_.get(); }
    const SectionList& rostersSections() const { return rostersSections_; }

    void viewDidLoad() override;
    void viewWillAppear() override;

    // ---- the view's actions ----
    Q_INVOKABLE void selectRow(int row);
    Q_INVOKABLE void tapAvatar(int row);
    // The "群聊" row: the forward group picker for the same message.
    Q_INVOKABLE void clickGroupChatAtion();
    // "搜索": the contact search as a picker; the chosen friend or group gets the message.
    Q_INVOKABLE void searchclickSearcAction();
    // The first row of a section letter of the index (-1: none).
    Q_INVOKABLE int rowOfSection(const QString& letter) const { return rows_.firstRowOf(letter); }

    // ---- forwarding ----
    void gotoReePage(const RosterElementEntityPtr& friendRecord);
    void gotoGroupEntity(const GroupEntityPtr& group);
    // The name the copy carries in the group.
    QString senderName(const GroupEntityPtr& group) const;
    void refreshTable();

signals:
    void sectionsChanged();

private:
    void setSections(const SectionList& sections);
    // Forwards to the target; `navigate` runs once the engine has reported, while the screen
    // is on its stack.
    void forward(const chatextras::ForwardTarget& target, std::function<void()> navigate);

    Routes::ForwardContactArgs args_;
    std::shared_ptr<ContactViewModel> viewModel_;  // shared with the roster subscription (other threads)
    ContactRowModel rows_;
    SectionList rostersSections_;
    qint64 count_ = 0;
    bool emptyHintVisible_ = true;
    bool forwarding_ = false;
};
