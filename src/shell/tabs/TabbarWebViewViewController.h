#pragma once
// A web page as the root of a tab: the discovery address of the server configuration in the tab at
// index 3, the explore address in the tab at index 2 (unless the creator set an address). A back
// button that steps back through the page's history, a refresh button, pull-to-refresh, a thin
// progress bar until the first navigation finishes, and the page's title in the navigation bar.
// The addresses come from DiscoverService.

#include "shell/navigation/BaseViewController.h"
#include "shell/tabs/WebPage.h"

#include <QRectF>
#include <QSizeF>
#include <memory>

class TabbarWebViewViewController : public ShowNavBarViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString webUrl READ webUrl NOTIFY webUrlChanged)
    Q_PROPERTY(WebPage* webView READ webView CONSTANT)
    Q_PROPERTY(WebProgressBar* progressView READ progressView CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    static constexpr int kDiscoveryTab = 3;
    static constexpr int kExploreTab = 2;

    explicit TabbarWebViewViewController(QObject* parent = nullptr);
    ~TabbarWebViewViewController() override;

    QString webUrl() const { return webUrl_; }
    // Set by the creator before the screen is shown.
    void setWebUrl(const QString& url);
    // The page, made on first use.
    WebPage* webView();
    bool hasWebView() const { return page_ != nullptr; }
    WebProgressBar* progressView() { return &progress_; }
    bool refreshing() const { return refreshing_; }

    // The page's frame: the screen's width, and its height less the status bar, the navigation
    // bar (44) and the tab bar.
    static QRectF webViewFrame(QSizeF screen, double statusBarHeight);
    // 83 points on screens at least 812 points high, 49 on others.
    static double tabBarHeight(double screenHeight);

    // The view's life: built once, then every appearance.
    void viewDidLoad() override;
    void viewDidAppear() override;

    // The right button.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void refreshHtml() { reload(); }
    // A pull on the page: reloads it; the header rests again when the load ends.
    Q_INVOKABLE void pullToRefresh();
    // The left button: one page back, or off the stack when the page has no history.
    Q_INVOKABLE void backBtnPressed() override;
    Q_INVOKABLE void close();
    Q_INVOKABLE void goWebHome() {}
    Q_INVOKABLE void doAddFriends() {}

signals:
    void webUrlChanged();
    void refreshingChanged();

private:
    void load(const QString& address);
    void setRefreshing(bool refreshing);
    bool decideNavigation(const QUrl& url);

    QString webUrl_;
    std::unique_ptr<WebPage> page_;
    WebProgressBar progress_;
    bool loaded_ = false;
    bool refreshing_ = false;
};
