#pragma once
// The messages tab: the signed-in account's recent conversations in the order SessionsManager
// publishes them (its changes applied row by row), the link state in the title ("消息", or
// "消息(连接中)" while the link is down), the no-network banner, the swipe actions of a row (pin,
// mark read, mute, delete), the "+" menu (add friend, create group, scan, mark everything read),
// the search button, opening a row and the sign-in take-over ("OTHERDEVICELOGINOUT").

#include "foundation/Timer.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/services/ContactsService.h"
#include "shell/services/ConversationsService.h"
#include "shell/services/GroupsService.h"
#include "shell/tabs/ConversationRowModel.h"

#include <QPointer>
#include <QVariantList>
#include <functional>
#include <memory>

class ClientCoreSDK;

class MessageViewController : public ShowNavBarViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(ConversationRowModel* conversations READ conversations CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
    Q_PROPERTY(QString emptyHint READ emptyHint CONSTANT)
    Q_PROPERTY(bool netbadVisible READ netbadVisible NOTIFY netbadVisibleChanged)
    Q_PROPERTY(int netbadHeight READ netbadHeight NOTIFY netbadVisibleChanged)
    Q_PROPERTY(QString netbadHint READ netbadHint CONSTANT)
    Q_PROPERTY(bool menuOpen READ menuOpen NOTIFY menuOpenChanged)
    Q_PROPERTY(QVariantList menuItems READ menuItems CONSTANT)
    Q_PROPERTY(bool swipeOpen READ isFirst NOTIFY swipeOpenChanged)

public:
    static constexpr int kDeferredReloadMs = 2000;
    static constexpr int kNetbadHeight = 41;

    // Kinds of the swipe actions (as ConversationSwipeAction::Kind).
    enum SwipeKind { SwipeDelete = ConversationSwipeAction::Delete, SwipeMarkRead = ConversationSwipeAction::MarkRead,
                     SwipeMute = ConversationSwipeAction::Mute, SwipePin = ConversationSwipeAction::Pin };
    Q_ENUM(SwipeKind)

    // Made by the tab bar (the route's creator). It works with the services of its stack from
    // viewDidLoad on. `transportCore`: while the screen is visible, its connectedToServer sets the
    // title and its localDeviceNetworkOk refreshes the banner; without one the title follows the
    // conversations' link state.
    explicit MessageViewController(ClientCoreSDK* transportCore = nullptr, QObject* parent = nullptr);
    ~MessageViewController() override;

    // The device's network type for the banner; AppConfig::netconnType when empty.
    void setNetworkType(std::function<QString()> networkType) { networkType_ = std::move(networkType); }

    ConversationRowModel* conversations() { return &model_; }
    // Follows the latest list at once, also while the rows wait for a deferred reload.
    bool empty() const { return empty_; }
    QString emptyHint() const;
    bool linkUp() const { return linkUp_; }
    bool netbadVisible() const { return netbadVisible_; }
    int netbadHeight() const { return netbadVisible_ ? kNetbadHeight : 0; }
    QString netbadHint() const;
    bool menuOpen() const { return menuOpen_; }
    // The "+" menu entries, each {"title", "image"}, in their order.
    QVariantList menuItems() const;
    bool isFirst() const { return isFirst_; }
    bool visible() const { return observingCore_; }
    // The list behind the shown rows.
    const MessageDtoList& shownSessions() const { return shown_; }
    // Whether the rows show a list (false until the first non-empty list arrives).
    bool listDelivered() const { return !shown_.isEmpty(); }

    // ---- the life of the screen (called by the navigation stack) ----
    // Observers and subscriptions, the row context, a recorded take-over.
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;

    // ---- the list ----
    // Shows the latest list at once (the changes not shown yet, row by row), or 2 s later while a
    // row's swipe actions are open.
    Q_INVOKABLE void refreshTable();
    // The swipe actions of a shown row (each {"kind", "title", "tint": a colour name of
    // Theme.messages}), trailing edge first;
    // asking for them marks the swipe open.
    Q_INVOKABLE QVariantList swipeActions(int row);
    Q_INVOKABLE void performSwipeAction(int row, int kind);
    Q_INVOKABLE void tableDidScroll();
    Q_INVOKABLE void selectRow(int row);

    // ---- the actions ----
    void chatWithMessageDto(const MessageDto& dto);
    void updateCovnersationPin(const MessageDto& dto);
    // Without a conversation id: every conversation of the user.
    void clearUnreadMsg(const QString& gId, qint64 type);
    void deleteConversation(const MessageDtoPtr& dto);
    // The mark-read action with the unread count the row showed.
    void markRead(const MessageDtoPtr& dto, qint64 unreadShown);
    void toggleMute(const MessageDto& dto);
    void deleteRow(const MessageDtoPtr& dto);
    // The "+" menu.
    Q_INVOKABLE void doAddFriends();
    Q_INVOKABLE void closeMenu();
    // The menu entry by its position counted from 1.
    Q_INVOKABLE void chooseMenuItem(int position);
    void markAllRead();
    Q_INVOKABLE void searchAction();

    // ---- the rest ----
    void refreshNetworkStatusShow();
    void showNetbadHintLayout(bool show);
    // The take-over: the text for 1 s (nothing for an empty one), then the sign-out.
    void otherDeviceLoginOut(const QString& text);
    // A group's new avatar under the same version: its stored picture goes and is fetched again.
    void clearGroupAvatarCache(const QString& gid);
    static bool ishideSystmeMsg(quint64 msgType);

signals:
    void emptyChanged();
    void netbadVisibleChanged();
    void menuOpenChanged();
    void swipeOpenChanged();

private:
    void setLinkUp(bool up);
    bool connected() const;
    void updateTitle();
    void setIsFirst(bool value);
    void setMenuOpen(bool open);
    void setEmpty(bool empty);
    void showSessions();
    MessageDtoPtr shownAt(int row) const;
    bool isMutedId(const QString& gId) const;
    std::shared_ptr<ConversationsService> conversationsService() const { return context().service<ConversationsService>(); }
    std::shared_ptr<ContactsService> contactsService() const { return context().service<ContactsService>(); }
    std::shared_ptr<GroupsService> groupsService() const { return context().service<GroupsService>(); }

    std::function<QString()> networkType_;
    ConversationRowModel model_;
    MessageDtoList sessions_;  // the latest list published
    MessageDtoList shown_;     // the list the rows show
    SessionsChanges pending_;  // published and not shown yet
    bool empty_ = true;
    bool linkUp_ = false;
    bool isFirst_ = false;
    bool netbadVisible_ = false;
    bool menuOpen_ = false;
    bool observingCore_ = false;
    QPointer<ClientCoreSDK> core_;
    std::unique_ptr<Timer> reloadTimer_;
    QList<QMetaObject::Connection> coreObservers_;
};
