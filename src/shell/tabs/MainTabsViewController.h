#pragma once
// The root screen of a signed-in user: four tabs (messages, friends, discover, me), each its own
// navigation stack, with the unread-message badge on the messages tab (and the application icon)
// and the friend-request badge on the friends tab, and the floating web ball. The tab roots come
// from the screen factory (a placeholder until their subsystem registers them). The badges come
// from the services' unread counts and friend requests.

#include "foundation/Disposable.h"
#include "foundation/Signal.h"
#include "shell/navigation/NavigationController.h"
#include "shell/services/ConversationsService.h"

#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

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
    static constexpr int kTabCount = 4;
    static constexpr int kMessagesTab = 0;
    static constexpr int kFriendsTab = 1;

    // The services go into every tab's stack (null or empty: nothing on the badges, and the tab
    // roots that need a service show placeholders). The selected tab's root loads at once, so the
    // messages tab follows the conversations and a take-over from sign-in on.
    explicit MainTabsViewController(std::shared_ptr<const ServiceRegistry> services, QObject* parent = nullptr);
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

    std::shared_ptr<const ServiceRegistry> services_;  // the environment of every tab's stack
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
