/*
 * Holds the four tab stacks and connects them with the tab bar, the unread badges and the floating
 * ball. The constructor builds the stacks from a fixed table, loads the selected root, and then
 * follows the unread counts, so the first badges arrive by the same path as later ones. A tab
 * switch hands appearance from one stack to the other only while shown_ is set, which
 * viewWillAppear and viewWillDisappear maintain. The window has to pair each "will" call with its
 * "did" call, because the first begins a transition that the second ends.
 */
#include "shell/tabs/MainTabsViewController.h"

#include "engine/NotificationCenterFactory.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/routes/ShellRoutes.h"
#include "shell/services/ContactsService.h"
#include "shell/services/DiscoverService.h"

#include <QPointer>

namespace {

const QString kShowFloatingBall = QStringLiteral("__NC_Show_FloatingBall__");

struct TabSpec {
    const char* className;
    const char* imageName;
};
// The order here has to match titles(), which names the tabs by position, and kMessagesTab and
// kFriendsTab.
constexpr TabSpec kTabs[MainTabsViewController::kTabCount] = {
    {Routes::Messages::name, "tab_msg"},
    {Routes::Contacts::name, "tab_friend"},
    {Routes::Findings::name, "tab_fx"},
    {Routes::Personal::name, "tab_wd"},
};

}  // namespace

// A null registry is replaced by an empty one, so the methods below can call services_->get
// without a null check and only test the service they receive.
MainTabsViewController::MainTabsViewController(std::shared_ptr<const ServiceRegistry> services, QObject* parent)
    : QObject(parent), services_(services ? std::move(services) : std::make_shared<const ServiceRegistry>()) {
    for (const TabSpec& spec : kTabs) addTab(QString::fromLatin1(spec.className));
    tabs_[selected_]->loadVisibleScreen();
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] {
        const QStringList names = titles();
        for (int i = 0; i < tabs_.size(); ++i)
            if (auto* root = tabs_[i]->rootViewController()) root->setTitle(names.value(i));
        emit titlesChanged();
    });

    // Badges follow every publication of the unread counts.
    if (const auto conversations = services_->get<ConversationsService>()) {
        // The callback tests a guarded pointer, so a delivery that runs after this object has gone
        // does nothing.
        QPointer<MainTabsViewController> self(this);
        unreadCountDisposable_->set(conversations->unreadCounts().deliverOnMainQueue().start([self](const UnreadCounts& c) {
            if (self) self->refreshUnreadNumShow(c.unread, c.friendRequests);
        }));
        // Requested after the subscription is in place, so that counts published in answer reach
        // the callback.
        conversations->loadUnReadCount();
    }

    NotificationCenter::defaultCenter().addObserver(kShowFloatingBall, this,
                                                    [this](const QVariant& object, const QVariantMap&) {
                                                        // The object is read as a number: "1" shows the
                                                        // ball, while "0", an empty value or text that is no
                                                        // number becomes 0 and hides it.
                                                        const bool show = object.toString().toLongLong() != 0;
                                                        // The picture address is refreshed before the ball
                                                        // is shown, so it does not appear with an outdated
                                                        // one.
                                                        if (show) loadFloatingBallImage();
                                                        setFloatingBallVisible(show);
                                                    });
}

MainTabsViewController::~MainTabsViewController() {
    unreadCountDisposable_->dispose();
    disposableSet_.dispose();
}

QStringList MainTabsViewController::titles() const {
    return {mlxTr(QStringLiteral("消息")), mlxTr(QStringLiteral("好友")), mlxTr(QStringLiteral("发现")),
            mlxTr(QStringLiteral("我的"))};
}

QStringList MainTabsViewController::imageNames() const {
    QStringList out;
    for (const TabSpec& spec : kTabs) out << QString::fromLatin1(spec.imageName);
    return out;
}

void MainTabsViewController::addTab(const QString& className) {
    ScreenEnvironment env;
    env.services = services_;
    BaseViewController* root = ViewControllerFactory::create(className, env);
    // tabs_ does not hold the new stack yet, so its size is the index of the tab being added: the
    // third call sees 2 and takes the third title.
    root->setTitle(titles().value(tabs_.size()));
    auto* nav = new NavigationController(root, this);
    // The environment is moved only now, because the factory needed it above; root and stack thus
    // get the same services.
    nav->setEnvironment(std::move(env));
    connect(nav, &NavigationController::stackChanged, this, [this, nav] {
        // Only the selected stack decides whether the bar is hidden. A change on another stack
        // needs no signal, since setSelectedIndex emits one when that tab is chosen.
        if (nav == selectedNavigationController()) emit tabBarHiddenChanged();
    });
    tabs_.append(nav);
}

void MainTabsViewController::setSelectedIndex(int index) {
    if (index < 0 || index >= tabs_.size() || index == selected_) return;
    // Both pointers stay null while the tab bar is off screen, so the switch then changes the
    // index without any appearance calls.
    NavigationController* leaving = shown_ ? tabs_[selected_] : nullptr;
    NavigationController* coming = shown_ ? tabs_[index] : nullptr;
    if (coming) coming->loadVisibleScreen();
    if (leaving) leaving->beginAppearanceTransition(false);
    if (coming) coming->beginAppearanceTransition(true);
    // The index changes between the begin and end calls, so handlers of selectedIndexChanged
    // already see the new tab while both transitions are still open.
    selected_ = index;
    emit selectedIndexChanged();
    emit tabBarHiddenChanged();
    if (leaving) leaving->endAppearanceTransition();
    if (coming) coming->endAppearanceTransition();
}

// An index outside the list, negative ones included, gives null.
NavigationController* MainTabsViewController::tab(int index) const { return tabs_.value(index, nullptr); }

MainTabsViewController* MainTabsViewController::tabBarControllerOf(const BaseViewController* screen) {
    NavigationController* nav = screen ? screen->navigationController() : nullptr;
    auto* tabs = nav ? qobject_cast<MainTabsViewController*>(nav->parent()) : nullptr;
    // Having this controller as parent is not enough: the stack must also be one of its tabs,
    // which rules out other stacks parented to it.
    return tabs && tabs->tabs_.contains(nav) ? tabs : nullptr;
}

bool MainTabsViewController::tabBarHidden() const {
    const NavigationController* nav = selectedNavigationController();
    return nav && nav->hidesBottomBar();
}

QString MainTabsViewController::badgeText(qint64 n) {
    if (n >= 100) return QStringLiteral("99+");
    if (n <= 0) return QString();
    return QString::number(n);
}

void MainTabsViewController::refreshUnreadNumShow(qint64 unread, qint64) {
    messageBadge_ = badgeText(unread);
    // The value is limited before it is narrowed to int: 250 becomes 99, -3 becomes 0 and 42
    // stays. The icon takes a plain number, so it has no counterpart to the "99+" text.
    iconBadge_ = unread >= 100 ? 99 : (unread <= 0 ? 0 : int(unread));

    const auto contacts = services_->get<ContactsService>();
    // The request count is read from ContactsService at this moment; without that service 0 is
    // posted, stored and shown as no badge.
    const qint64 requests = contacts ? contacts->friendRequestCount() : 0;
    NotificationCenterFactory::addFrendNum_POST(requests);
    UserDefaults::setValue(QStringLiteral("frendCount"), requests);
    friendBadge_ = badgeText(requests);
    emit badgesChanged();
}

void MainTabsViewController::setFloatingBallVisible(bool visible) {
    if (visible == floatingBallVisible_) return;
    floatingBallVisible_ = visible;
    emit floatingBallVisibleChanged();
}

void MainTabsViewController::loadFloatingBallImage() {
    const auto discover = services_->get<DiscoverService>();
    const QString address = discover ? discover->floatingBallImage() : QString();
    if (address == floatingBallImage_) return;
    floatingBallImage_ = address;
    emit floatingBallImageChanged();
}

void MainTabsViewController::floatingBallMoved(QRectF frame, bool ended) {
    // A frame at 10, 20 with size 60 by 60 is logged as {{10, 20}, {60, 60}}.
    const QString rect = QStringLiteral("{{%1, %2}, {%3, %4}}")
                             .arg(frame.x())
                             .arg(frame.y())
                             .arg(frame.width())
                             .arg(frame.height());
    IMLOG((ended ? QStringLiteral("touchesEndBlock => %1") : QStringLiteral("touchesMovedBlock => %1")).arg(rect));
}

void MainTabsViewController::viewWillAppear() {
    // A repeated call must not begin a second transition on the same stack.
    if (shown_) return;
    shown_ = true;
    if (NavigationController* nav = selectedNavigationController()) nav->beginAppearanceTransition(true);
}

void MainTabsViewController::viewDidAppear() {
    if (NavigationController* nav = selectedNavigationController()) nav->endAppearanceTransition();
    const auto discover = services_->get<DiscoverService>();
    // Without the service the ball keeps the state it had.
    if (!discover) return;
    loadFloatingBallImage();
    setFloatingBallVisible(discover->floatingBallShown());
}

void MainTabsViewController::viewWillDisappear() {
    if (!shown_) return;
    // From here on a change of tab moves no appearance between stacks.
    shown_ = false;
    if (NavigationController* nav = selectedNavigationController()) nav->beginAppearanceTransition(false);
}

void MainTabsViewController::viewDidDisappear() {
    if (NavigationController* nav = selectedNavigationController()) nav->endAppearanceTransition();
}

void MainTabsViewController::tapFloatingBall() {
    const auto discover = services_->get<DiscoverService>();
    if (!discover) return;
    const DiscoverService::WebBallTarget target = discover->floatingBallTarget();
    // The page opens on the selected tab's stack. An empty path falls back to the home page as the
    // address to open, and the home page is passed along in both cases.
    ViewControllerFactory::open<Routes::Web>(selectedNavigationController(),
                                             {target.path.isEmpty() ? target.home : target.path, 2, {}, target.home});
}
