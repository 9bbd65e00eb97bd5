#pragma once
// The friends tab ("通讯录"): the search strip, the "新的朋友" (with the pending-request badge) and
// "群聊" header rows, the friends in letter sections "A" to "Z" then "#" with a letter index,
// the footer count, the empty hint, the "+" menu (mass message, add a friend) and the "备注"
// swipe. Also the friend step of a picture share (forward mode): a tapped friend gets the shared
// picture after the confirmation card, and the screen returns to where the share started.
//
// The roster arrives through the contacts service (any thread), is grouped by ContactViewModel
// and reaches the rows throttled, as finished section lists, on the main thread; online changes
// reload the rows without regrouping.

#include "contacts/tab/ContactRowModel.h"
#include "contacts/tab/ContactViewModel.h"
#include "shell/navigation/BaseViewController.h"

#include <QImage>
#include <QVariantList>
#include <memory>

class ContactViewController : public ShowNavBarViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(ContactRowModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool forwardMode READ forwardMode CONSTANT)
    Q_PROPERTY(QStringList indexTitles READ indexTitles NOTIFY sectionsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY sectionsChanged)
    Q_PROPERTY(bool countVisible READ countVisible NOTIFY sectionsChanged)
    Q_PROPERTY(bool emptyHintVisible READ emptyHintVisible NOTIFY sectionsChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY badgeChanged)
    Q_PROPERTY(bool badgeVisible READ badgeVisible NOTIFY badgeChanged)
    Q_PROPERTY(bool menuOpen READ menuOpen NOTIFY menuOpenChanged)
    Q_PROPERTY(QVariantList menuItems READ menuItems CONSTANT)
    Q_PROPERTY(bool cardOpen READ cardOpen NOTIFY cardChanged)
    Q_PROPERTY(QVariant cardImage READ cardImage NOTIFY cardChanged)
    Q_PROPERTY(bool deleteSheetOpen READ deleteSheetOpen NOTIFY deleteSheetChanged)
    Q_PROPERTY(QString deleteSheetTitle READ deleteSheetTitle NOTIFY deleteSheetChanged)

public:
    // isForward "1": the friend step of a picture share; anything else: the friends tab.
    explicit ContactViewController(const QString& isForward = QString(), QObject* parent = nullptr);
    ~ContactViewController() override;

    bool hasBackButton() const override { return forward_; }
    QString isForward() const { return forward_ ? QStringLiteral("1") : QString(); }
    bool forwardMode() const { return forward_; }
    ContactRowModel* rows() { return &rows_; }
    ContactViewModel* viewModel() const { return viewModel_.get(); }
    const SectionList& rostersSections() const { return sections_; }
    QStringList indexTitles() const;
    QString countText() const;
    bool countVisible() const { return count_ > 0; }
    bool emptyHintVisible() const { return emptyHintVisible_; }
    QString badgeText() const { return badgeText_; }
    bool badgeVisible() const { return badgeVisible_; }
    bool menuOpen() const { return menuOpen_; }
    QVariantList menuItems() const;
    bool cardOpen() const { return cardOpen_; }
    QVariant cardImage() const { return cardImage_.isNull() ? QVariant() : QVariant::fromValue(cardImage_); }
    bool deleteSheetOpen() const { return deleteRow_ >= 0; }
    QString deleteSheetTitle() const { return deleteSheetTitle_; }
    // Forward mode: the tapped friend.
    QString contactid() const { return contactid_; }
    QString gid() const { return gid_; }

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidDisappear() override;
    void backBtnPressed() override;

    // ---- the view's actions ----
    Q_INVOKABLE void clickSearcAction();
    Q_INVOKABLE void clickNewFriendsAction();
    Q_INVOKABLE void clickGroupChatAtion();
    Q_INVOKABLE void doOpenMoreFunctions();
    Q_INVOKABLE void closeMenu();
    // The menu entry by its position counted from 1.
    Q_INVOKABLE void chooseMenuItem(int position);
    Q_INVOKABLE void fingerTappedLayoutTableEmptyHint();
    Q_INVOKABLE void selectRow(int row);
    Q_INVOKABLE void tapAvatar(int row);
    // The row's swipe button ({kind, title}); committing it opens the remark editor.
    Q_INVOKABLE QVariantList swipeActions(int row) const;
    Q_INVOKABLE void commitSwipe(int row);
    // The first row of a section letter of the index (-1: none).
    Q_INVOKABLE int rowOfSection(const QString& letter) const { return rows_.firstRowOf(letter); }
    Q_INVOKABLE void cancelClick();
    Q_INVOKABLE void sendClick();
    Q_INVOKABLE void confirmDeleteFriend();
    Q_INVOKABLE void cancelDeleteFriend();

    // ---- what the services deliver ----
    // "__NC_For_addFrendNum__": n >= 100 "99+", n <= 0 hidden ("0"), else n.
    void addFrendNumAction(const QVariant& number);
    void refreshContactlist(const QList<RosterElementEntityPtr>& list);
    void friendsLiveStatusChange(const QList<QStringList>& list);
    void refreshTable();
    // Forward mode: the confirmation card for the tapped friend.
    void forwardClick();
    // Asks whether to delete the friend of the row (nothing in the application calls it).
    void doDeleteFriend(int row);

signals:
    void sectionsChanged();
    void badgeChanged();
    void menuOpenChanged();
    void cardChanged();
    void deleteSheetChanged();

private:
    void setSections(const SectionList& sections);
    void setMenuOpen(bool open);
    void setBadge(const QString& text, bool visible);
    void closeCard();
    void setNavigationTitle();

    bool forward_ = false;
    std::shared_ptr<ContactViewModel> viewModel_;  // shared with the roster subscription (other threads)
    ContactRowModel rows_;
    SectionList sections_;
    qint64 count_ = 0;
    bool emptyHintVisible_ = true;
    QString badgeText_;
    bool badgeVisible_ = false;
    bool menuOpen_ = false;
    bool cardOpen_ = false;
    QImage cardImage_;
    QString contactid_;
    QString gid_;
    int deleteRow_ = -1;
    QString deleteSheetTitle_;
    RosterElementEntityPtr deleting_;
    std::shared_ptr<MetaDisposable> deleteFriendDisposable_ = std::make_shared<MetaDisposable>();
    std::shared_ptr<MetaDisposable> friendsLiveStatusChangeDisposable_ = std::make_shared<MetaDisposable>();
};

// The friends tab as the friend step of a picture share: its own screen name, so that the factory
// can open it by route while the tab itself is made by name.
class ContactForwardViewController : public ContactViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")

public:
    explicit ContactForwardViewController(QObject* parent = nullptr)
        : ContactViewController(QStringLiteral("1"), parent) {}
};
