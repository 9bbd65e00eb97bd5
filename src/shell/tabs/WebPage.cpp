/*
 * Creates web pages through a replaceable maker, provides the page that hands its addresses to the
 * system, and runs the progress bar. The maker and the external opener are shared by the whole
 * process and stay empty until installed. A page reports through signals; the bar listens to one
 * page at a time, copies its progress and uses a one-shot timer to fall back to 0.
 */
#include "shell/tabs/WebPage.h"

#include "foundation/Log.h"

#include <QDesktopServices>

namespace {

WebPage::Maker& maker() {
    static WebPage::Maker m;
    return m;
}

WebPage::ExternalOpener& externalOpener() {
    static WebPage::ExternalOpener o;
    return o;
}

}  // namespace

std::unique_ptr<WebPage> WebPage::create() {
    // A maker that returns null ends in the fallback too, so the caller gets a page in either
    // case.
    if (maker()) {
        if (auto page = maker()()) return page;
    }
    return std::make_unique<ExternalBrowserWebPage>();
}

void WebPage::installMaker(Maker m) { maker() = std::move(m); }

bool WebPage::openExternally(const QUrl& url) {
    if (!url.isValid() || url.isEmpty()) return false;
    if (externalOpener()) return externalOpener()(url);
    return QDesktopServices::openUrl(url);
}

void WebPage::installExternalOpener(ExternalOpener opener) { externalOpener() = std::move(opener); }

void ExternalBrowserWebPage::load(const QUrl& url) {
    // A load the policy refuses leaves the address as it was and emits neither loadStarted nor
    // loadFinished.
    if (!decideNavigation(url)) return;
    if (url_ != url) {
        url_ = url;
        emit urlChanged();
    }
    emit loadStarted();
    const bool ok = openExternally(url);
    if (!ok) IMLOG(QStringLiteral("cannot open %1 in the system browser").arg(url.toString()));
    // Here ok means that the address was handed over, not that a page has arrived.
    emit loadFinished(ok);
}

void ExternalBrowserWebPage::reload() {
    if (!url_.isEmpty()) load(url_);
}

WebProgressBar::WebProgressBar(std::shared_ptr<TimerFactory> timers, QObject* parent)
    : WebProgressBar(std::function<std::shared_ptr<TimerFactory>()>([timers] { return timers; }), parent) {}

WebProgressBar::WebProgressBar(std::function<std::shared_ptr<TimerFactory>()> timers, QObject* parent)
    : QObject(parent), timers_(std::move(timers)) {}

WebProgressBar::~WebProgressBar() {
    if (reset_) reset_->stop();
}

void WebProgressBar::follow(WebPage* page) {
    // The old connections go first, otherwise the previous page would keep moving the bar. Passing
    // null just stops following.
    disconnect(progressConnection_);
    disconnect(finishedConnection_);
    page_ = page;
    if (!page) return;
    progressConnection_ = connect(page, &WebPage::estimatedProgressChanged, this,
                                  [this] { if (page_) setProgress(page_->estimatedProgress()); });
    finishedConnection_ = connect(page, &WebPage::loadFinished, this, [this](bool ok) {
        // A failed load is not a finished navigation: the bar stays.
        if (ok) navigationFinished();
    });
}

void WebProgressBar::setProgress(double value) {
    set(value, true);
    if (value < 1.0) return;
    // The factory is asked for at the first complete load, not in the constructor, and the timer
    // is then kept for later ones.
    if (!reset_) {
        std::shared_ptr<TimerFactory> timers = timers_ ? timers_() : nullptr;
        if (!timers) timers = TimerFactory::defaultFactory();
        reset_ = timers->createTimer([this] { set(0, false); });
    }
    reset_->start(std::chrono::milliseconds(kResetDelayMs), false);
}

void WebProgressBar::navigationFinished() {
    if (!shown_) return;
    shown_ = false;
    emit shownChanged();
}

void WebProgressBar::set(double value, bool animated) {
    // Both values share one signal, so a change of the animated flag alone must get through as
    // well.
    if (value == progress_ && animated == animated_) return;
    progress_ = value;
    animated_ = animated;
    emit progressChanged();
}
