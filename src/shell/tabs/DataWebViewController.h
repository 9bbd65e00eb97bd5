#pragma once
// One of the discover tab's preloaded web pages, full screen like a small embedded application:
// no navigation bar (its navigation item hides it), a coloured strip over the status-bar area and a two-part capsule at the top
// right. The capsule's left half opens a bottom panel (minimise, "刷新", cancel); its right half
// closes the screen and steps the page one page back. The page belongs to the discover tab, which
// hands it to a new screen at every opening, so it keeps its history and position.

#include "shell/navigation/BaseViewController.h"
#include "shell/tabs/WebPage.h"

#include <QPointer>
#include <functional>
#include <memory>

class DataWebViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(WebPage* webView READ webView NOTIFY webViewChanged)
    Q_PROPERTY(WebProgressBar* progressBar READ progressBar CONSTANT)
    Q_PROPERTY(bool bottomViewShown READ bottomViewShown NOTIFY bottomViewChanged)
    Q_PROPERTY(int statusBarHeight READ statusBarHeight CONSTANT)

public:
    explicit DataWebViewController(QObject* parent = nullptr);
    ~DataWebViewController() override;

    WebPage* webView() const { return webView_.data(); }
    // The page to show; set by the opener before the screen is pushed. While the screen shows it,
    // every navigation of the page is allowed, and the screen's title follows the page's.
    void setWebView(WebPage* page);
    // Run when the user minimises the page; may be unset.
    void setPackupWebView(std::function<void()> callback) { packupWebView_ = std::move(callback); }

    // Makes the screen for the page and pushes it animated. Without a navigation controller
    // nothing is made and the result is null.
    static DataWebViewController* open(NavigationController* nav, WebPage* page, std::function<void()> packup);

    // The capsule's halves.
    Q_INVOKABLE void moreBtnCilck();
    Q_INVOKABLE void popBtnCilck();
    // The panel's actions.
    Q_INVOKABLE void packupBtnCilck();
    Q_INVOKABLE void refreshBtnCilck();
    Q_INVOKABLE void cencalBtnCilck();

    WebProgressBar* progressBar() const { return progressBar_.get(); }
    bool bottomViewShown() const { return bottomViewShown_; }
    static int statusBarHeight() { return 20; }

    // Steps the page back: one page when it can go back; when that starts nothing, the back-list
    // entries at -2, -3, ... in turn until one starts a navigation.
    static void stepBack(WebPage& page);

    // Geometry of the tall screens (812 points and more) and the others.
    static int capsuleTopFor(double screenHeight) { return screenHeight >= 812 ? 64 : 40; }
    static int panelBottomInsetFor(double screenHeight) { return screenHeight >= 812 ? 20 : 0; }
    // Left edge of a 56-point column of the panel's four-column grid.
    static double panelColumnXFor(double screenWidth, int column);
    Q_INVOKABLE int capsuleTop(double screenHeight) const { return capsuleTopFor(screenHeight); }
    Q_INVOKABLE int panelBottomInset(double screenHeight) const { return panelBottomInsetFor(screenHeight); }
    Q_INVOKABLE double panelColumnX(double screenWidth, int column) const {
        return panelColumnXFor(screenWidth, column);
    }

    // How long after "刷新" the page scrolls to its top.
    static constexpr int kScrollDelayMs = 450;

signals:
    void webViewChanged();
    void bottomViewChanged();

private:
    void setBottomViewShown(bool shown);

    QPointer<WebPage> webView_;
    QMetaObject::Connection titleConnection_;
    std::function<void()> packupWebView_;
    std::unique_ptr<WebProgressBar> progressBar_;
    bool bottomViewShown_ = false;
};
