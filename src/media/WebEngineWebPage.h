#pragma once
// Web pages on the web engine: a WebEngineView made from QML in a private engine, whose item the
// screens embed. Pages get no script bridge; script dialogs and requests for new windows are
// answered with nothing. Certificates are checked by the engine's default rules.
//
//     media::initializeWebEngine();        // in main(), before the QGuiApplication
//     QGuiApplication app(argc, argv);
//     media::installWebEngine();           // WebPage::create() now makes these pages

#include "shell/tabs/WebPage.h"

#include <QPointer>
#include <memory>

class QQmlEngine;

namespace media {

// Prepares the engine; must run before the application object exists. Does nothing when the
// program was built without the engine.
void initializeWebEngine();
// Installs the maker of web-engine pages when the engine was prepared; otherwise, and for any page
// the engine cannot make, pages open in the system browser. True when installed.
bool installWebEngine();
// True when this build has the web engine.
bool webEngineBuilt();

}  // namespace media

class WebEngineWebPage : public WebPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made by WebPage::create")

public:
    // Null when the engine's view cannot be made (module missing, engine not prepared).
    static std::unique_ptr<WebPage> make();
    ~WebEngineWebPage() override;

    QString title() const override;
    QUrl url() const override;
    double estimatedProgress() const override;
    bool canGoBack() const override;
    int backListCount() const override;
    void load(const QUrl& url) override;
    void reload() override;
    bool goBack() override;
    bool goToBackListItem(int offset) override;
    void scrollToTop() override;
    QQuickItem* item() const override { return view_; }

    // Called from the view's QML.
    // The navigation policy decides; addresses the engine cannot show never go on in the engine.
    Q_INVOKABLE bool allowNavigation(const QUrl& url);
    Q_INVOKABLE void loadingChanged(int status, int errorDomain);
    Q_INVOKABLE void redirected() { emit serverRedirected(); }
    Q_INVOKABLE void contentProcessEnded() { emit renderProcessTerminated(); }

private:
    WebEngineWebPage();
    bool attach(QQmlEngine& engine);

    QPointer<QQuickItem> view_;
};
