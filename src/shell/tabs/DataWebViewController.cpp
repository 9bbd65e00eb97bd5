/*
 * Shows a web page it does not own, and ties the screen's title and progress bar to it. setWebView
 * moves those ties from one page to the next, while the button handlers pop the screen, step the
 * page back or toggle the bottom panel. The page may go away or outlive the screen, so it is held
 * through QPointer.
 */
#include "shell/tabs/DataWebViewController.h"

#include "foundation/Queue.h"
#include "shell/navigation/NavigationController.h"

#include <chrono>

// The progress bar gets a function rather than the timers themselves, so context() is read when
// the bar asks and not during construction.
DataWebViewController::DataWebViewController(QObject* parent)
    : BaseViewController(QStringLiteral("DataWebView"), QStringLiteral("Shell"), parent),
      progressBar_(std::make_unique<WebProgressBar>([this] { return context().timers(); })) {
    navigationItem()->setBarHidden(true);
}

// QObject's own destructor would cut the connection only after webView_, which the handler reads,
// is gone.
DataWebViewController::~DataWebViewController() { disconnect(titleConnection_); }

void DataWebViewController::setWebView(WebPage* page) {
    if (page == webView_) return;
    disconnect(titleConnection_);
    webView_ = page;
    progressBar_->follow(page);
    if (page) {
        // The screen lets the page go wherever it is asked to while it shows it.
        page->setNavigationPolicy([](const QUrl&) { return true; });
        // The signal reports later changes only, so the present title is taken over first.
        setTitle(page->title());
        titleConnection_ = connect(page, &WebPage::titleChanged, this, [this] {
            if (webView_) setTitle(webView_->title());
        });
    } else {
        setTitle(QString());
    }
    emit webViewChanged();
}

DataWebViewController* DataWebViewController::open(NavigationController* nav, WebPage* page,
                                                   std::function<void()> packup) {
    if (!nav) return nullptr;
    auto* screen = new DataWebViewController();
    screen->setWebView(page);
    screen->setPackupWebView(std::move(packup));
    nav->pushViewController(screen, true);
    return screen;
}

void DataWebViewController::setBottomViewShown(bool shown) {
    if (shown == bottomViewShown_) return;
    bottomViewShown_ = shown;
    emit bottomViewChanged();
}

void DataWebViewController::moreBtnCilck() {
    // One panel at a time: a second tap while it shows changes nothing.
    setBottomViewShown(true);
}

void DataWebViewController::popBtnCilck() {
    // The pop may let the screen go, so the page is kept in a local guarded pointer and no member
    // is read afterwards.
    QPointer<WebPage> page = webView_;
    if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
    if (page) stepBack(*page);
}

void DataWebViewController::packupBtnCilck() {
    // The callback is a member, so it runs before the pop.
    if (packupWebView_) packupWebView_();
    if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void DataWebViewController::refreshBtnCilck() {
    if (webView_) stepBack(*webView_);
    setBottomViewShown(false);

    // The scroll runs even when the screen has gone by then: the timer keeps itself until it fires.
    QPointer<WebPage> page = webView_;
    auto holder = std::make_shared<std::unique_ptr<Timer>>();
    *holder = context().timers()->createTimer([holder, page] {
        if (page) page->scrollToTop();
        // The timer's callback owns the holder that owns the timer. Resetting it breaks that
        // cycle, and is queued because doing it here would destroy the callback while it runs.
        Queue::main()->async([holder] { holder->reset(); });
    });
    (*holder)->start(std::chrono::milliseconds(kScrollDelayMs), false);
}

void DataWebViewController::cencalBtnCilck() { setBottomViewShown(false); }

void DataWebViewController::stepBack(WebPage& page) {
    if (!page.canGoBack()) return;
    if (page.goBack()) return;
    // Going back i + 1 entries needs that many in the list: with 3 entries, -2 and -3 are tried
    // and then it ends.
    for (int i = 1; page.backListCount() > i; ++i)
        if (page.goToBackListItem(-(i + 1))) return;
}

double DataWebViewController::panelColumnXFor(double screenWidth, int column) {
    // Four columns take 224 points, and the rest is split into eight margins, one on each side of
    // a column. At width 384 the margin is 20, and the columns start at 20, 116, 212 and 308.
    const double margin = (screenWidth - 224) / 8;
    return (2 * column + 1) * margin + 56 * column;
}
