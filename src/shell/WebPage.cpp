/*
 * Chooses what displays a web address: create() prefers the installed maker, and otherwise gives a
 * page that hands each accepted address to the installed opener or the system browser.
 */
#include "shell/WebPage.h"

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
    if (maker()) {
        // A maker may return null; the external page then takes over.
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
    if (!decideNavigation(url)) return;
    // Remembered before the attempt to open, so reload() can retry an address that failed.
    if (url_ != url) {
        url_ = url;
        emit urlChanged();
    }
    emit loadStarted();
    const bool ok = openExternally(url);
    if (!ok) IMLOG(QStringLiteral("cannot open %1 in the system browser").arg(url.toString()));
    emit loadFinished(ok);
}

void ExternalBrowserWebPage::reload() {
    if (!url_.isEmpty()) load(url_);
}
