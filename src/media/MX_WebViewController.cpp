/*
 * Runs a web page screen from load to departure. The first viewWillAppear loads the address or the
 * plain text and connects the title and address observers, so the opener's settings must be in
 * place by then. On a group menu page, address changes are stored through the service, and the
 * action panel and the back swipe both write one floating-ball switch kept per user in
 * UserDefaults. That stored value is what gets posted when the page disappears. The swipe handlers
 * only record the gesture; a repeating frame timer turns it into the target's position.
 */
#include "media/MX_WebViewController.h"

#include "engine/NotificationCenterFactory.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "shell/navigation/NavigationController.h"
#include "storage/MeunPathTable.h"
#include "ui/Toast.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_Media);

MX_WebViewController::MX_WebViewController(std::shared_ptr<WebViewService> service, QObject* parent)
    : BaseViewController(QStringLiteral("MX_WebView"), QStringLiteral("Media"), parent), service_(std::move(service)) {
    // The methods below use service_ without a null check, so it must be set from here on.
    if (!service_) service_ = WebViewService::forAccount(nullptr);
    progressView_ = std::make_unique<WebProgressBar>(context().timers());
}

MX_WebViewController::~MX_WebViewController() {
    // A kind-2 page that goes while shown still hands the switch to the tab bar.
    if (appeared_) viewDidDisappear();
    // The observers, both timers and the navigation policy call back into this object, so they are
    // cut off before its members are destroyed.
    disconnect(titleObserver_);
    disconnect(urlObserver_);
    if (link_) link_->stop();
    if (panelTimer_) panelTimer_->stop();
    if (webView_) webView_->setNavigationPolicy(nullptr);
}

void MX_WebViewController::setWebUrl(const QString& url) {
    if (url == webUrl_) return;
    webUrl_ = url;
    emit webUrlChanged();
}

// Rebuilds the buttons from nothing, so leaving the group kind also removes its buttons. The
// observers are chosen once in viewDidLoad and do not follow a later change of type.
void MX_WebViewController::setType(uint type) {
    if (type == type_) return;
    type_ = type;
    // A group web-menu page: close and home beside the back button, "..." on the right.
    navigationItem()->clearItems();
    if (type_ == GroupMenuPage) {
        navigationItem()->addLeftIconItem(QStringLiteral("webCloseButton"), QStringLiteral("nav_close"), [this] { close(); });
        navigationItem()->addLeftIconItem(QStringLiteral("webHomeButton"), QStringLiteral("nav_home"), [this] { goWebHome(); });
        navigationItem()->addRightIconItem(QStringLiteral("webMoreButton"), QStringLiteral("nav_more"),
                                           [this] { doAddFriends(); });
    }
    emit typeChanged();
}

WebPage* MX_WebViewController::webView() {
    if (webView_) return webView_.get();
    webView_ = WebPage::create();
    // Set before the page is handed out, so even the first load passes through decideNavigation.
    webView_->setNavigationPolicy([this](const QUrl& url) { return decideNavigation(url); });
    connect(webView_.get(), &WebPage::renderProcessTerminated, this,
            [] { IMLOG(QStringLiteral("当webView的web内容进程被终止时调用。(iOS 9.0之后)")); });
    emit webViewChanged();
    return webView_.get();
}

bool MX_WebViewController::decideNavigation(const QUrl& url) {
    IMLOG(QStringLiteral("webView.backForwardList.backList.count==%1").arg(webView_ ? webView_->backListCount() : 0));
    if (type_ == GroupMenuPage) {
        const QString address = url.toString();
        if (address.startsWith(QLatin1String("alipays://")) || address.startsWith(QLatin1String("alipay://")))
            WebPage::openExternally(url);
    }
    return true;
}

void MX_WebViewController::viewDidLoad() {
    // viewWillAppear comes here each time the screen returns; without this guard the page would
    // load again and the observers would be connected twice.
    if (loaded_) return;
    loaded_ = true;
    WebPage* page = webView();
    // The bar follows the page before the load starts, so it can show progress from the beginning.
    progressView_->follow(page);
    if (plainOnly_) {
        plainText_ = plainOnlyText_;
    } else if (webUrl_.startsWith(QLatin1String("http"))) {
        showsPage_ = true;
        page->load(QUrl(webUrl_));
    } else {
        plainText_ = webUrl_;
    }
    emit contentChanged();

    if (type_ == PlainPage && !title().isEmpty()) {
        // The opener's title stays.
    } else {
        titleObserver_ = connect(page, &WebPage::titleChanged, this, &MX_WebViewController::pageTitleChanged);
        hasTitlteObserver_ = true;
    }
    if (type_ == GroupMenuPage) {
        urlObserver_ = connect(page, &WebPage::urlChanged, this, &MX_WebViewController::pageUrlChanged);
        observesUrl_ = true;
    }
}

void MX_WebViewController::pageTitleChanged() {
    if (webView_) setTitle(webView_->title());
}

void MX_WebViewController::pageUrlChanged() {
    if (!webView_) return;
    // The encoded form keeps escapes such as %20 in the stored address.
    const QString address = webView_->url().toString(QUrl::FullyEncoded);
    // A page between two addresses has none; the stored one stays.
    if (address.isEmpty()) return;
    const QString uid = service_->userId();
    if (uid.isEmpty()) return;
    QStringList groups;
    // The opener's group comes first, followed by what the path table holds for this user; nothing
    // here removes a repeated id.
    if (!groupId_.isEmpty()) groups << groupId_;
    groups << MeunPathTable::appLastPathGroupId(uid);
    service_->updatePaths(address, groups, uid);
}

void MX_WebViewController::viewWillAppear() {
    viewDidLoad();
}

void MX_WebViewController::viewDidAppear() {
    appeared_ = true;
    // Pairs with viewDidDisappear, which replaces this "0" with the stored switch.
    if (type_ == GroupMenuPage) NotificationCenter::defaultCenter().post(kShowFloatingBall, QStringLiteral("0"));
}

void MX_WebViewController::viewDidDisappear() {
    // Whichever comes first, the navigation stack or the destructor, clears the flag, so one
    // appearance leads to one post at most.
    if (!appeared_) return;
    appeared_ = false;
    if (type_ != GroupMenuPage) return;
    const QVariant stored = UserDefaults::value(floatingBallKey());
    // A switch that was never stored goes out as an invalid variant, which keeps it distinct from
    // a stored "0".
    NotificationCenter::defaultCenter().post(kShowFloatingBall,
                                             stored.isValid() ? QVariant(stored.toString()) : QVariant());
}

void MX_WebViewController::backBtnPressed() {
    if (webView_ && webView_->canGoBack()) {
        webView_->goBack();
        return;
    }
    IMLOG(QStringLiteral("已经是第一页了 不能返回了"));
    if (NavigationController* nav = context().navigation()) nav->popViewControllerAnimated(true);
}

void MX_WebViewController::close() {
    if (NavigationController* nav = context().navigation()) nav->popViewControllerAnimated(true);
}

void MX_WebViewController::goWebHome() {
    if (homePathUrl_.isEmpty()) return;
    // webView() makes the page if there is none yet, so this also works before the view has
    // loaded.
    webView()->load(QUrl(homePathUrl_));
}

void MX_WebViewController::refreshHtml() { webView()->reload(); }

// ---- the action panel ----

QString MX_WebViewController::floatingBallKey() const {
    return QStringLiteral("%1+FloatingBall_ISSHOW_KEY").arg(service_->appUserId());
}

bool MX_WebViewController::floatingBallSwitchedOn() const {
    const QString value = UserDefaults::stringValue(floatingBallKey());
    // Text that is not a number converts to 0: "1" is on, while "0" and "abc" are off.
    return !value.isEmpty() && value.toLongLong() != 0;
}

QString MX_WebViewController::floatTitle() const {
    return isFloatFlag_ ? mlxTr(QStringLiteral("取消悬浮")) : mlxTr(QStringLiteral("悬浮"));
}

void MX_WebViewController::appearClick() {
    // A close still counting down would otherwise shut the panel just reopened. The flag is read
    // from the store again because a back swipe may have changed it since the last opening.
    if (panelTimer_) panelTimer_->stop();
    panelOpen_ = true;
    panelClosing_ = false;
    isFloatFlag_ = floatingBallSwitchedOn();
    emit panelChanged();
}

void MX_WebViewController::exitClick() {
    IMLOG(QStringLiteral("===="));
    // A second click during the closing animation is ignored, so it cannot restart the countdown.
    // The panel counts as open and closing for 300 ms, then both flags drop together.
    if (!panelOpen_ || panelClosing_) return;
    panelClosing_ = true;
    emit panelChanged();
    if (!panelTimer_) {
        panelTimer_ = context().timers()->createTimer([this] {
            panelOpen_ = false;
            panelClosing_ = false;
            emit panelChanged();
        });
    }
    panelTimer_->start(std::chrono::milliseconds(kPanelAnimationMs), false);
}

// Stores the switch but posts nothing; the new value is sent when the page disappears.
void MX_WebViewController::setFloatFlag(bool on) {
    isFloatFlag_ = on;
    UserDefaults::setValue(floatingBallKey(), on ? QStringLiteral("1") : QStringLiteral("0"));
    emit panelChanged();
}

void MX_WebViewController::floatClick() {
    setFloatFlag(!isFloatFlag_);
    exitClick();
}

void MX_WebViewController::refreshClick() {
    refreshHtml();
    exitClick();
}

void MX_WebViewController::copyClick() {
    // Copies the address the opener gave, not the one the page has since moved to.
    const bool copied = service_->copyText(webUrl_);
    // A screen without an account shows no toast.
    Toast* t = service_->userId().isEmpty() ? nullptr : context().toast();
    if (t) {
        if (copied)
            t->showUserDefineToast_OK(mlxTr(QStringLiteral("复制成功")));
        else
            t->showToastWarn(mlxTr(QStringLiteral("复制失败")));
    }
    exitClick();
}

// ---- drag-to-float ----

bool MX_WebViewController::linkRunning() const { return link_ && link_->isActive(); }

void MX_WebViewController::setScreenSize(QSizeF size) {
    // edgeAction divides by the screen width, so a size with a zero or negative side must not be
    // stored.
    if (size.isEmpty() || size == screenSize_) return;
    screenSize_ = size;
    emit screenSizeChanged();
}

bool MX_WebViewController::beginEdgeSwipe(bool screenEdgePan) {
    edgeState_ = Possible;
    NavigationController* nav = context().navigation();
    if (type_ != GroupMenuPage || !screenEdgePan || !nav || nav->depth() <= 1) return true;
    edgeActive_ = true;
    // A new swipe starts outside the target.
    isContains_ = false;
    hadAnimal_ = false;
    if (!link_) link_ = context().timers()->createTimer([this] { edgeAction(); });
    link_->start(std::chrono::milliseconds(kFrameMs), true);
    // The new view's own frame is the resting place, so it is saved before the view is moved to
    // the bottom right corner, out of sight.
    floatView_ = std::make_unique<WebFloatView>(screenSize_);
    normalRect_ = floatView_->frame();
    floatView_->setOrigin(QPointF(screenSize_.width(), screenSize_.height()));
    emit floatViewChanged();
    return true;
}

// This and edgePanChanged only record values; several moves between two frames cost one update.
void MX_WebViewController::edgePanBegan(QPointF location) {
    edgeState_ = Began;
    translationX_ = 0;
    location_ = location;
}

void MX_WebViewController::edgePanChanged(double translationX, QPointF location) {
    edgeState_ = Changed;
    translationX_ = translationX;
    location_ = location;
}

void MX_WebViewController::edgePanEnded(bool completed, bool cancelled) {
    edgeState_ = cancelled ? Cancelled : Ended;
    // Ended and Cancelled do no hit test: the outcome is that of the last frame that ran while the
    // finger moved. The second call, in the Possible state, stores the switch and takes the target
    // down.
    if (edgeActive_) edgeAction();
    // The gesture resets before the popped screen has gone.
    edgeState_ = Possible;
    if (edgeActive_) edgeAction();
    if (completed && !cancelled)
        if (NavigationController* nav = context().navigation()) nav->popViewControllerAnimated(true);
}

void MX_WebViewController::backSwipeBegan(QPointF location) {
    // Both calls run in one go. A frame falling between them would find the state still Possible
    // and end the swipe at once.
    beginEdgeSwipe(true);
    edgePanBegan(location);
}

void MX_WebViewController::backSwipeChanged(double translationX, QPointF location) {
    edgePanChanged(translationX, location);
}

// The completed flag is dropped because the stack pops the screen itself; passing it on would pop
// a second one.
void MX_WebViewController::backSwipeEnded(bool, bool cancelled) { edgePanEnded(false, cancelled); }

void MX_WebViewController::dropFloatView() {
    if (!floatView_) return;
    floatView_.reset();
    emit floatViewChanged();
}

void MX_WebViewController::edgeAction() {
    if (!edgeActive_ || !floatView_) return;
    const double W = screenSize_.width();
    const double H = screenSize_.height();
    QPointF origin = floatView_->frame().topLeft();
    switch (edgeState_) {
    case Possible:
        dropFloatView();
        if (link_) link_->stop();
        link_.reset();
        edgeActive_ = false;
        // Both flags are set when the last frame had the finger inside the target; hadAnimal_ is
        // cleared only after this test.
        if (hadAnimal_ && isContains_) UserDefaults::setValue(floatingBallKey(), QStringLiteral("1"));
        hadAnimal_ = false;
        return;
    case Began:
        origin = QPointF(W, H);
        hadAnimal_ = false;
        break;
    case Changed: {
        const double tx = translationX_;
        if (tx >= 0.2 * W && tx <= 0.5 * W) {
            // At width 375 the target slides in between 75 and 187.5 of travel. The offset d grows
            // from a third of its width (0.2 / 0.3 * 0.5) to five sixths, after which the target
            // takes its resting place.
            const double d = tx * normalRect_.width() / (0.3 * W) * 0.5;
            origin = QPointF(W - d, H - d);
        } else if (tx > 0.5 * W) {
            origin = normalRect_.topLeft();
        } else {
            origin = QPointF(W, H);
        }
        // Tested against the resting place, not the target's current position during the slide.
        isContains_ = WebFloatView::pointInCircleRect(location_, normalRect_);
        break;
    }
    case Ended:
    case Cancelled:
    case Failed:
        break;
    }
    floatView_->setOrigin(origin);
    if (isContains_) {
        floatView_->setScale(1.1);
        // One impact per entry: staying inside does not repeat it, while leaving clears the flag
        // so that coming back gives another.
        if (!hadAnimal_) service_->impact();
        hadAnimal_ = true;
    } else {
        floatView_->setScale(1.0);
        hadAnimal_ = false;
    }
}

namespace media {

void registerQmlTypes() {
    // The static's initialiser runs on the first call only, so repeated calls do not register the
    // types again.
    static const bool once = [] {
        qml_register_types_IMClient_Media();
        return true;
    }();
    (void)once;
}

}  // namespace media
