#pragma once
// The messages tab: the signed-in account's recent conversations in the order SessionsManager
// publishes them (its changes applied row by row), the link state in the title ("消息", or
// "消息(连接中)" while the link is down), the no-network banner, the swipe actions of a row (pin,
// mark read, mute, delete), the "+" menu (add friend, create group, scan, mark everything read),
// the search button, opening a row, the sign-in take-over ("OTHERDEVICELOGINOUT") and the
// launch-advert list.

#include "engine/QueuesManager.h"
#include "engine/SessionsManager.h"
#include "foundation/Signal.h"
#include "foundation/Timer.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/tabs/ConversationRowModel.h"
#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QImage>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <functional>
#include <memory>

class ClientCoreSDK;
class ImageCache;
class UIWindow;

// What the tab does to the account, its conversation list and the server. The account's own
// (MessageViewController::servicesFor) in the application; tests put in their own.
class MessageTabServices {
public:
    virtual ~MessageTabServices() = default;

    // The account handed to the screens the tab opens; may be null.
    virtual std::shared_ptr<Account> account() const = 0;
    virtual QString currentLoginUserId() const = 0;
    virtual QStringList muteGIdRecords() const = 0;
    virtual RosterElementEntityPtr rosterById(const QString& uid) const = 0;
    // The REST base address (the help page's host).
    virtual QString restBaseUrl() const = 0;

    // ---- the server; the replies of the first three are not read ----
    virtual void setMsgPin(const QVariantMap& body) = 0;
    virtual void clearUnreadMsg(const QVariantMap& body) = 0;
    virtual void deleteConversation(const QVariantMap& body) = 0;
    // The completion runs whatever the outcome.
    virtual void submitMuteInfo(const QString& userUid, const QString& gId, int type, bool mute,
                                std::function<void(bool)> complete) = 0;
    // The launch-advert entries, only for a successful reply.
    virtual void fetchOpenSAdv(const QVariantMap& body, std::function<void(const QVariant& data)> onSuccess) = 0;

    // ---- the conversation list and the engine ----
    virtual void loadSessions() = 0;
    virtual void loadUnReadCount() = 0;
    virtual void setAlwaysTop(bool pin, const MessageDto& dto) = 0;
    virtual void markReadOrUnread(const MessageDtoPtr& dto, bool hasRead) = 0;
    virtual void clearUnreadMessages() = 0;
    virtual void deleteMessageDto(const MessageDtoPtr& dto) = 0;
    virtual void sendDidReadMsg(const QString& gid, const QString& fid, const QString& tid, qint64 seq,
                                quint64 chatType) = 0;
    virtual void updateGroupUnnotify(bool mute, const QString& gid) = 0;
    // Drops the cached avatar of a group.
    virtual void clearGroupAvatarCache(const QString& gid) = 0;
    virtual void logoutnext() = 0;
};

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

    // What the screen listens to and works with; fromAccount() takes them from a signed-in account.
    struct Inputs {
        // The conversation list as changes: the current rows first, then every change.
        Signal<SessionsChanges> sessions;
        Signal<IMNetworkContext> linkState;
        ConversationRowContext rowContext;
        std::shared_ptr<MessageTabServices> services;  // null: the actions do nothing
        std::shared_ptr<TimerFactory> timers;         // the deferred reload; the default factory when null
        std::function<QString()> networkType;         // AppConfig::netconnType when empty
        // Its connectedToServer sets the title, its localDeviceNetworkOk refreshes the banner, while
        // the screen is visible. Without one the title follows the link-state signal.
        ClientCoreSDK* transportCore = nullptr;
        // Downloads a launch-advert image (a null image on failure); FileDownloadHelper::downloadImage
        // when empty.
        std::function<void(const QString& url, std::function<void(const QImage&)> done)> loadImage;
        ImageCache* imageCache = nullptr;  // the launch-advert images; the shared cache when null
        UIWindow* window = nullptr;        // toasts, alerts, the guide; the key window when null
        // The device's preferred languages (the help page's language); the system's when empty.
        std::function<QStringList()> preferredLanguages;
    };
    static Inputs fromAccount(const std::shared_ptr<Account>& account);
    static std::shared_ptr<MessageTabServices> servicesFor(const std::shared_ptr<Account>& account);

    // Builds the screen: observers, subscriptions, a recorded take-over, the launch-advert fetch.
    explicit MessageViewController(Inputs inputs, QObject* parent = nullptr);
    ~MessageViewController() override;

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

    // ---- appearance (called by the navigation stack) ----
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;

    // ---- the list ----
    // Shows the latest list at once (the changes not shown yet, row by row), or 2 s later while a
    // row's swipe actions are open.
    Q_INVOKABLE void refreshTable();
    // The swipe actions of a shown row (each {"kind", "title", "color"}), trailing edge first;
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
    void getOpenSAdv();
    // The launch-advert file's contents for the entries: {"arr": entries, "dic1": "dic1"}.
    static QByteArray launchAdvertFile(const QVariantList& entries);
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
    void preloadAdvertImages(const QVariantList& entries);
    MessageDtoPtr shownAt(int row) const;
    bool isMutedId(const QString& gId) const;
    UIWindow* window() const;
    NavigationController* nav() const;
    std::shared_ptr<Account> account() const;

    Inputs in_;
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
    QList<QMetaObject::Connection> observers_;
    QList<QMetaObject::Connection> coreObservers_;
};
