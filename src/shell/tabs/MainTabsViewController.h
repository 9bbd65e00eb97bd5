#pragma once
// The root screen of a signed-in user: four tabs (messages, friends, discover, me), each its own
// navigation stack, with the unread-message badge on the messages tab (and the application icon)
// and the friend-request badge on the friends tab, and the floating web ball. The tab roots come
// from the screen factory (a placeholder until their subsystem registers them).

#include "foundation/Disposable.h"
#include "foundation/Signal.h"
#include "shell/navigation/NavigationController.h"

#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class Account;

// One publication of the unread counts: (total unread messages, friend requests).
struct UnreadCounts {
    qint64 unread = 0;
    qint64 friendRequests = 0;
};

class MainTabsViewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(QStringList titles READ titles NOTIFY titlesChanged)
    Q_PROPERTY(QStringList imageNames READ imageNames CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(NavigationController* selectedNavigationController READ selectedNavigationController NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool tabBarHidden READ tabBarHidden NOTIFY tabBarHiddenChanged)
    Q_PROPERTY(QString messageBadge READ messageBadge NOTIFY badgesChanged)
    Q_PROPERTY(QString friendBadge READ friendBadge NOTIFY badgesChanged)
    Q_PROPERTY(int applicationIconBadgeNumber READ applicationIconBadgeNumber NOTIFY badgesChanged)
    Q_PROPERTY(bool floatingBallVisible READ floatingBallVisible NOTIFY floatingBallVisibleChanged)
    Q_PROPERTY(QString floatingBallImage READ floatingBallImage NOTIFY floatingBallImageChanged)

public:
    // Where the badges come from: the unread counts (delivered on any thread), the number of
    // pending friend requests, and the request to publish the counts now.
    struct Inputs {
        Signal<UnreadCounts> unreadCounts;
        std::function<qint64()> friendRequestCount;
        std::function<void()> loadUnReadCount;
    };
    // The account's own sources.
    static Inputs inputsFor(const std::shared_ptr<Account>& account);
    // Asks the account's conversation list to publish its unread counts now.
    static void publishUnreadCount(Account& account);

    static constexpr int kTabCount = 4;
    static constexpr int kMessagesTab = 0;
    static constexpr int kFriendsTab = 1;

    MainTabsViewController(const std::shared_ptr<Account>& account, Inputs inputs, QObject* parent = nullptr);
    ~MainTabsViewController() override;

    int count() const { return kTabCount; }
    QStringList titles() const;
    QStringList imageNames() const;
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    // The tab bar controller whose tabs hold the screen (null when it is on no tab's stack).
    static MainTabsViewController* tabBarControllerOf(const BaseViewController* screen);
    Q_INVOKABLE NavigationController* tab(int index) const;
    NavigationController* selectedNavigationController() const { return tab(selected_); }
    bool tabBarHidden() const;
    QString messageBadge() const { return messageBadge_; }
    QString friendBadge() const { return friendBadge_; }
    int applicationIconBadgeNumber() const { return iconBadge_; }
    bool floatingBallVisible() const { return floatingBallVisible_; }
    // The address of the ball's picture stored for the signed-in user; empty shows the placeholder.
    QString floatingBallImage() const { return floatingBallImage_; }

    // The badge texts: nothing for 0 or less, the number up to 99, "99+" from 100 on.
    static QString badgeText(qint64 n);
    void refreshUnreadNumShow(qint64 unread, qint64 frendCount);

    // The tab bar coming on screen and leaving it (the window calls these); the selected tab's
    // stack follows, and a tab switch while shown moves appearance from one tab's stack to the
    // other's. On appearing, the floating web ball reads its stored show flag.
    void viewWillAppear();
    void viewDidAppear();
    void viewWillDisappear();
    void viewDidDisappear();
    bool isShown() const { return shown_; }

    // The floating web ball: the notification that shows or hides it, and its tap (the last group
    // web page, else the menu's home page).
    Q_INVOKABLE void tapFloatingBall();
    // The ball was dragged (ended: released); only logged.
    Q_INVOKABLE void floatingBallMoved(QRectF frame, bool ended);

signals:
    void titlesChanged();
    void selectedIndexChanged();
    void tabBarHiddenChanged();
    void badgesChanged();
    void floatingBallVisibleChanged();
    void floatingBallImageChanged();

private:
    void addTab(const QString& className);
    void setFloatingBallVisible(bool visible);
    // Reads the ball's picture address again.
    void loadFloatingBallImage();

    std::weak_ptr<Account> account_;
    Inputs inputs_;
    std::shared_ptr<const Services> services_;  // the environment of every tab's stack
    QList<NavigationController*> tabs_;
    int selected_ = 0;
    bool shown_ = false;
    QString messageBadge_;
    QString friendBadge_;
    int iconBadge_ = 0;
    bool floatingBallVisible_ = false;
    QString floatingBallImage_;
    std::shared_ptr<MetaDisposable> unreadCountDisposable_ = std::make_shared<MetaDisposable>();
    DisposableSet disposableSet_;
};
