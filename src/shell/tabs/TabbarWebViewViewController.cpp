/*
 * Shows a web page inside a tab, with back and refresh buttons and pull to refresh. The address is
 * either set beforehand and loaded in viewDidLoad, or taken from the discover service in
 * viewDidAppear according to the selected tab. webView creates the page on first use and connects
 * its signals, so loading and reloading go through it. The page's signals in turn drive the title
 * and the refreshing state.
 */
#include "shell/tabs/TabbarWebViewViewController.h"

#include "foundation/Log.h"
#include "shell/navigation/NavigationController.h"
#include "shell/services/DiscoverService.h"
#include "shell/tabs/MainTabsViewController.h"

namespace {
constexpr double kNavigationBarHeight = 44;
}

TabbarWebViewViewController::TabbarWebViewViewController(QObject* parent)
    : ShowNavBarViewController(QStringLiteral("TabbarWebView"), QStringLiteral("Shell"), parent),
      progress_([this] { return context().timers(); }) {
    navigationItem()->addLeftIconItem(QStringLiteral("webTabBack"), QStringLiteral("nav_back"), [this] { backBtnPressed(); });
    navigationItem()->addRightIconItem(QStringLiteral("webTabRefresh"), QStringLiteral("nav_refresh"), [this] { reload(); });
}

TabbarWebViewViewController::~TabbarWebViewViewController() {
    // Stop following the page before it goes.
    progress_.follow(nullptr);
    // Members are destroyed before QObject's own destructor drops connections, so a signal sent by
    // the page on its way out could otherwise reach a half-destroyed controller.
    if (page_) page_->disconnect(this);
}

void TabbarWebViewViewController::setWebUrl(const QString& url) {
    // Only stores the address and reports it; callers start the load themselves.
    if (url == webUrl_) return;
    webUrl_ = url;
    emit webUrlChanged();
}

WebPage* TabbarWebViewViewController::webView() {
    if (page_) return page_.get();
    page_ = WebPage::create();
    WebPage* page = page_.get();
    // The policy, the progress and the handlers are attached before the page is returned, so they
    // are in place for its first load.
    page->setNavigationPolicy([this](const QUrl& url) { return decideNavigation(url); });
    progress_.follow(page);
    connect(page, &WebPage::titleChanged, this, [this, page] { setTitle(page->title()); });
    connect(page, &WebPage::loadFinished, this, [this] { setRefreshing(false); });
    connect(page, &WebPage::serverRedirected, this,
            [] { IMLOG(QStringLiteral("接收到服务器跳转请求之后再执行")); });
    connect(page, &WebPage::navigationFailed, this, [](bool afterCommit) {
        // A failure before the page began to arrive writes nothing.
        if (afterCommit) IMLOG(QStringLiteral("在提交的主帧中发生错误时调用"));
    });
    connect(page, &WebPage::renderProcessTerminated, this, [page] {
        IMLOG(QStringLiteral("当webView的web内容进程被终止时调用。(iOS 9.0之后)"));
        page->reload();
    });
    return page;
}

QRectF TabbarWebViewViewController::webViewFrame(QSizeF screen, double statusBarHeight) {
    // For a screen 812 high with a status bar of 44: 812 - (44 + 44) - 83 = 641. At 667 with 20 it
    // is 667 - 64 - 49 = 554.
    const double height = screen.height() - (statusBarHeight + kNavigationBarHeight) - tabBarHeight(screen.height());
    return QRectF(0, 0, screen.width(), height);
}

// The limit is inclusive: 812 gives 83, 811 gives 49.
double TabbarWebViewViewController::tabBarHeight(double screenHeight) { return screenHeight >= 812 ? 83 : 49; }

void TabbarWebViewViewController::viewDidLoad() {
    if (loaded_) return;
    loaded_ = true;
    webView();
    // The prefix covers https as well. An empty address is left for viewDidAppear to fill.
    if (webUrl_.startsWith(QLatin1String("http"))) load(webUrl_);
}

void TabbarWebViewViewController::viewDidAppear() {
    const MainTabsViewController* tabs = MainTabsViewController::tabBarControllerOf(this);
    if (!tabs) return;
    const auto& discover = context().service<DiscoverService>();
    // A found address is kept, so later appearances do not load again. If the service gives none,
    // webUrl_ stays empty and the next appearance asks again.
    if (webUrl_.isEmpty() && tabs->selectedIndex() == kDiscoveryTab) {
        setWebUrl(discover ? discover->discoveryAddress() : QString());
        load(webUrl_);
    }
    if (webUrl_.isEmpty() && tabs->selectedIndex() == kExploreTab) {
        setWebUrl(discover ? discover->exploreAddress() : QString());
        load(webUrl_);
    }
}

void TabbarWebViewViewController::load(const QString& address) {
    // An unconfigured address leaves the page empty.
    if (address.isEmpty()) return;
    webView()->load(QUrl(address));
}

void TabbarWebViewViewController::reload() { webView()->reload(); }

void TabbarWebViewViewController::pullToRefresh() {
    WebPage* page = webView();
    // Nothing loaded: no load will end, so the header does not wait for one.
    if (page->url().isEmpty()) return;
    // Set before the reload, so that the loadFinished handler has a running refresh to end.
    setRefreshing(true);
    page->reload();
}

void TabbarWebViewViewController::backBtnPressed() {
    // Goes through page_ rather than webView(), so pressing back does not create a page. The
    // page's history is used up first, then the screen is popped.
    if (page_ && page_->canGoBack()) {
        page_->goBack();
        return;
    }
    IMLOG(QStringLiteral("已经是第一页了 不能返回了"));
    close();
}

void TabbarWebViewViewController::close() {
    if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void TabbarWebViewViewController::setRefreshing(bool refreshing) {
    // loadFinished also follows loads that no pull started; this check keeps those from sending a
    // signal.
    if (refreshing == refreshing_) return;
    refreshing_ = refreshing;
    emit refreshingChanged();
}

bool TabbarWebViewViewController::decideNavigation(const QUrl& url) {
    const QString address = url.toString();
    // Matches only at the start of the address, so a web address that carries such a scheme in its
    // query is not handed out.
    if (address.startsWith(QLatin1String("alipays://")) || address.startsWith(QLatin1String("alipay://")))
        WebPage::openExternally(url);
    IMLOG(QStringLiteral("webView.backForwardList.backList.count==%1").arg(page_ ? page_->backListCount() : 0));
    return true;
}
