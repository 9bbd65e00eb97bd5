#pragma once
// A web page the screens show: an address, its history, its title and its load progress. The
// application's pages run on the web engine when it is usable (WebEngineWebPage) and otherwise
// hand every address to the system browser; tests install a fake maker.
//
// A page outlives the screens that show it (the discover tab keeps its pages between openings):
// screens embed item() while they are shown and set their navigation policy on the page.

#include "foundation/Timer.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

#include <QQuickItem>

class WebPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made by WebPage::create")
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    Q_PROPERTY(double estimatedProgress READ estimatedProgress NOTIFY estimatedProgressChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    Q_PROPERTY(QQuickItem* item READ item NOTIFY itemChanged)
    Q_PROPERTY(bool external READ isExternal CONSTANT)

public:
    explicit WebPage(QObject* parent = nullptr) : QObject(parent) {}
    ~WebPage() override = default;

    virtual QString title() const = 0;
    virtual QUrl url() const = 0;
    // 0 to 1 while a page loads.
    virtual double estimatedProgress() const = 0;
    virtual bool canGoBack() const = 0;
    // Number of entries before the current one in the page's history.
    virtual int backListCount() const = 0;

    // A plain request for the address.
    virtual void load(const QUrl& url) = 0;
    virtual void reload() = 0;
    // Starts a navigation one step back; false when none started.
    virtual bool goBack() = 0;
    // Starts a navigation to the history entry at offset (-1 the previous one, -2 the one before);
    // false when there is no such entry or no navigation started.
    virtual bool goToBackListItem(int offset) = 0;
    virtual void scrollToTop() = 0;

    // The visual item to embed in a screen's view; null when the page has none (the system-browser
    // fallback, fakes).
    virtual QQuickItem* item() const { return nullptr; }
    // True when addresses are opened in the system browser instead of being shown here.
    virtual bool isExternal() const { return false; }

    // Decides each navigation the page is about to make (links, redirects, loads): true lets it
    // proceed. Without a policy every navigation proceeds.
    using NavigationPolicy = std::function<bool(const QUrl& url)>;
    void setNavigationPolicy(NavigationPolicy policy) { policy_ = std::move(policy); }
    bool decideNavigation(const QUrl& url) const { return policy_ ? policy_(url) : true; }

    // ---- making pages ----
    using Maker = std::function<std::unique_ptr<WebPage>()>;
    // A new page from the installed maker (the web engine's page, or the system-browser fallback
    // when the engine is not usable).
    static std::unique_ptr<WebPage> create();
    // Replaces the maker (tests install fakes; main() installs the web engine's). An empty maker
    // restores the system-browser fallback.
    static void installMaker(Maker maker);

    // Hands an address to the system (the browser, or the application registered for its scheme);
    // replaceable so that tests see what was handed over.
    using ExternalOpener = std::function<bool(const QUrl& url)>;
    static bool openExternally(const QUrl& url);
    static void installExternalOpener(ExternalOpener opener);

signals:
    void titleChanged();
    void urlChanged();
    void estimatedProgressChanged();
    void canGoBackChanged();
    void itemChanged();
    void loadStarted();
    void loadFinished(bool ok);
    // The engine's content process ended (crash, killed); the page shows nothing until reloaded.
    void renderProcessTerminated();
    // The server answered a navigation with a redirect.
    void serverRedirected();
    // A navigation failed; afterCommit: the page had begun to arrive (the server's answer came).
    void navigationFailed(bool afterCommit);

private:
    NavigationPolicy policy_;
};

// The fallback when the web engine is not usable: every load is handed to the system browser and
// the page itself stays empty, with no history.
class ExternalBrowserWebPage : public WebPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made by WebPage::create")
public:
    using WebPage::WebPage;
    QString title() const override { return {}; }
    QUrl url() const override { return url_; }
    double estimatedProgress() const override { return 0; }
    bool canGoBack() const override { return false; }
    int backListCount() const override { return 0; }
    void load(const QUrl& url) override;
    void reload() override;
    bool goBack() override { return false; }
    bool goToBackListItem(int) override { return false; }
    void scrollToTop() override {}
    bool isExternal() const override { return true; }

private:
    QUrl url_;
};

// The thin progress bar of the web screens. It follows the page's estimated progress (animated);
// half a second after a complete load it drops back to 0 without animation; once a navigation has
// finished it is removed for good, so later navigations of the same screen show no bar.
class WebProgressBar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the web screens")
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool animated READ animated NOTIFY progressChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    static constexpr int kResetDelayMs = 500;

    explicit WebProgressBar(std::shared_ptr<TimerFactory> timers = nullptr, QObject* parent = nullptr);
    // Timers asked for when first needed (a screen's context().timers()).
    explicit WebProgressBar(std::function<std::shared_ptr<TimerFactory>()> timers, QObject* parent = nullptr);
    ~WebProgressBar() override;

    // Follows the page's progress and its finished navigations (one page at a time).
    void follow(WebPage* page);

    double progress() const { return progress_; }
    bool animated() const { return animated_; }
    bool shown() const { return shown_; }

    void setProgress(double value);
    void navigationFinished();

signals:
    void progressChanged();
    void shownChanged();

private:
    void set(double value, bool animated);

    std::function<std::shared_ptr<TimerFactory>()> timers_;
    std::unique_ptr<Timer> reset_;
    QPointer<WebPage> page_;
    QMetaObject::Connection progressConnection_;
    QMetaObject::Connection finishedConnection_;
    double progress_ = 0;
    bool animated_ = false;
    bool shown_ = true;
};
