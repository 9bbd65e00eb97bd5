#include "media/WebEngineWebPage.h"

#include "foundation/Log.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <algorithm>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#ifdef IMCLIENT_HAVE_WEBENGINE
#include <QtWebEngineCore/QWebEngineLoadingInfo>
#endif

namespace {

bool& prepared() {
    static bool p = false;
    return p;
}

// The view: every navigation asks the page, those to addresses the engine cannot show included
// (with or without a person's tap); script dialogs and new windows get no answer, so nothing opens.
const char* const kViewQml = R"(
import QtQuick
import QtWebEngine
WebEngineView {
    required property QtObject page
    settings.unknownUrlSchemePolicy: WebEngineSettings.AllowAllUnknownUrlSchemes
    onNavigationRequested: function(request) {
        if (request.navigationType === WebEngineNavigationRequest.RedirectNavigation) page.redirected()
        if (!page.allowNavigation(request.url)) request.reject()
    }
    onLoadingChanged: function(info) { page.loadingChanged(info.status, info.errorDomain) }
    onRenderProcessTerminated: function(status, code) { page.contentProcessEnded() }
    onJavaScriptDialogRequested: function(request) { request.accepted = true; request.dialogReject() }
    onNewWindowRequested: function(request) { }
}
)";

// One engine for every page's view; the views are embedded into the screens' windows.
QQmlEngine* pageEngine() {
    static QQmlEngine* engine = nullptr;
    if (!engine) engine = new QQmlEngine(QCoreApplication::instance());
    return engine;
}

}  // namespace

namespace media {

bool webEngineBuilt() {
#ifdef IMCLIENT_HAVE_WEBENGINE
    return true;
#else
    return false;
#endif
}

void initializeWebEngine() {
#ifdef IMCLIENT_HAVE_WEBENGINE
    // What the engine's own initialisation asks for before the application exists (a shared
    // OpenGL context); the engine's libraries then load with the QML import of the first page.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    prepared() = true;
#endif
}

bool installWebEngine() {
    if (!prepared() || !QCoreApplication::instance()) return false;
    // The engine starts with the first page; a page it cannot make opens in the system browser.
    WebPage::installMaker([] { return WebEngineWebPage::make(); });
    return true;
}

}  // namespace media

WebEngineWebPage::WebEngineWebPage() = default;

bool WebEngineWebPage::allowNavigation(const QUrl& url) {
    const bool allowed = decideNavigation(url);
    // The engine would hand an address it cannot show to the system by itself once allowed; only
    // the screens' policies hand such addresses over.
    static const QStringList shown = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                                      QStringLiteral("data"), QStringLiteral("about"), QStringLiteral("blob"),
                                      QStringLiteral("qrc")};
    return allowed && shown.contains(url.scheme().toLower());
}

WebEngineWebPage::~WebEngineWebPage() {
    setNavigationPolicy(nullptr);
    delete view_.data();
}

std::unique_ptr<WebPage> WebEngineWebPage::make() {
    if (!prepared() || !QCoreApplication::instance()) return nullptr;
    std::unique_ptr<WebEngineWebPage> page(new WebEngineWebPage());
    if (!page->attach(*pageEngine())) return nullptr;
    return page;
}

bool WebEngineWebPage::attach(QQmlEngine& engine) {
    QQmlComponent component(&engine);
    component.setData(kViewQml, QUrl(QStringLiteral("qrc:/imclient/WebEngineWebPageView.qml")));
    if (component.isError()) {
        IMLOG(QStringLiteral("web engine view: %1").arg(component.errorString()));
        return false;
    }
    QObject* object = component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue<QObject*>(this)}});
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        IMLOG(QStringLiteral("web engine view: %1").arg(component.errorString()));
        delete object;
        return false;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    view_ = item;
    const std::pair<const char*, void (WebPage::*)()> notifies[] = {
        {"title", &WebPage::titleChanged},
        {"url", &WebPage::urlChanged},
        {"loadProgress", &WebPage::estimatedProgressChanged},
        {"canGoBack", &WebPage::canGoBackChanged},
    };
    const QMetaObject* meta = item->metaObject();
    for (const auto& [name, signal] : notifies) {
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        if (!property.hasNotifySignal()) continue;
        const QMetaMethod target = QMetaMethod::fromSignal(signal);
        connect(item, property.notifySignal(), this, target);
    }
    emit itemChanged();
    return true;
}

QString WebEngineWebPage::title() const { return view_ ? view_->property("title").toString() : QString(); }

QUrl WebEngineWebPage::url() const { return view_ ? view_->property("url").toUrl() : QUrl(); }

double WebEngineWebPage::estimatedProgress() const {
    return view_ ? view_->property("loadProgress").toInt() / 100.0 : 0.0;
}

bool WebEngineWebPage::canGoBack() const { return view_ && view_->property("canGoBack").toBool(); }

int WebEngineWebPage::backListCount() const {
    if (!view_) return 0;
    auto* history = view_->property("history").value<QObject*>();
    auto* back = history ? qobject_cast<QAbstractItemModel*>(history->property("backItems").value<QObject*>()) : nullptr;
    return back ? std::max(0, back->rowCount()) : 0;
}

void WebEngineWebPage::load(const QUrl& url) {
    // The view asks the policy about this navigation too.
    if (view_) view_->setProperty("url", url);
}

void WebEngineWebPage::reload() {
    if (view_) QMetaObject::invokeMethod(view_, "reload");
}

bool WebEngineWebPage::goBack() {
    if (!canGoBack()) return false;
    return QMetaObject::invokeMethod(view_, "goBack");
}

bool WebEngineWebPage::goToBackListItem(int offset) {
    if (!view_ || offset >= 0 || -offset > backListCount()) return false;
    return QMetaObject::invokeMethod(view_, "goBackOrForward", Q_ARG(int, offset));
}

void WebEngineWebPage::scrollToTop() {
    if (view_) QMetaObject::invokeMethod(view_, "runJavaScript", Q_ARG(QString, QStringLiteral("window.scrollTo(0, 0)")));
}

void WebEngineWebPage::loadingChanged(int status, int errorDomain) {
#ifdef IMCLIENT_HAVE_WEBENGINE
    switch (status) {
    case QWebEngineLoadingInfo::LoadStartedStatus: emit loadStarted(); break;
    case QWebEngineLoadingInfo::LoadSucceededStatus: emit loadFinished(true); break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // An error status of the server is a failure after its answer came; the others come first.
        emit navigationFailed(errorDomain == QWebEngineLoadingInfo::HttpStatusCodeDomain);
        emit loadFinished(false);
        break;
    default: break;
    }
#else
    Q_UNUSED(status);
    Q_UNUSED(errorDomain);
#endif
}
