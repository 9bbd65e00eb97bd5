#pragma once
// The application's general web page screen. It shows the page at an address under a thin
// progress bar, goes back through the page's history before it leaves, and takes its title from
// the page unless the opener gave one. A text that does not begin with "http" is shown as plain
// text and never loaded.
//
// Kinds (`type`): 0 plain page, 1 wallet page (always the page's title), 2 group web-menu page:
// close and home buttons, an action panel (float, refresh, copy link), the last visited address
// stored per group and account, Alipay links handed to the system, and the floating-ball switch,
// which the user turns on from the panel or by releasing a back swipe inside the corner target.

#include "foundation/Timer.h"
#include "media/WebViewService.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/tabs/WebFloatView.h"
#include "shell/tabs/WebPage.h"

#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>


class MX_WebViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen factory")
    Q_PROPERTY(QString webUrl READ webUrl WRITE setWebUrl NOTIFY webUrlChanged)
    Q_PROPERTY(int type READ type NOTIFY typeChanged)
    Q_PROPERTY(WebPage* webView READ madeWebView NOTIFY webViewChanged)
    Q_PROPERTY(WebProgressBar* progressView READ progressView CONSTANT)
    Q_PROPERTY(bool showsPage READ showsPage NOTIFY contentChanged)
    Q_PROPERTY(QString plainText READ plainText NOTIFY contentChanged)
    Q_PROPERTY(bool panelOpen READ panelOpen NOTIFY panelChanged)
    Q_PROPERTY(bool panelClosing READ panelClosing NOTIFY panelChanged)
    Q_PROPERTY(QString floatTitle READ floatTitle NOTIFY panelChanged)
    Q_PROPERTY(WebFloatView* floatView READ floatView NOTIFY floatViewChanged)
    Q_PROPERTY(QSizeF screenSize READ screenSize WRITE setScreenSize NOTIFY screenSizeChanged)

public:
    enum Kind { PlainPage = 0, WalletPage = 1, GroupMenuPage = 2 };
    enum EdgeState { Possible, Began, Changed, Ended, Cancelled, Failed };

    static constexpr int kPanelAnimationMs = 300;
    static constexpr int kFrameMs = 16;
    static inline const QString kShowFloatingBall = QStringLiteral("__NC_Show_FloatingBall__");

    // `service`: WebViewService::forAccount(the screen's account); null is forAccount(nullptr).
    explicit MX_WebViewController(std::shared_ptr<WebViewService> service, QObject* parent = nullptr);
    ~MX_WebViewController() override;

    // ---- set by the opener before the view loads ----
    QString webUrl() const { return webUrl_; }
    void setWebUrl(const QString& url);
    // A text shown as it is and never loaded, whatever it looks like; takes the place of webUrl.
    void setPlainTextOnly(const QString& text) { plainOnly_ = true; plainOnlyText_ = text; }
    int type() const { return int(type_); }
    void setType(uint type);
    QString groupId() const { return groupId_; }
    void setGroupId(const QString& gid) { groupId_ = gid; }
    QString homePathUrl() const { return homePathUrl_; }
    void setHomePathUrl(const QString& url) { homePathUrl_ = url; }

    // The page, made on first use.
    WebPage* webView();
    WebPage* madeWebView() const { return webView_.get(); }
    WebProgressBar* progressView() const { return progressView_.get(); }
    bool showsPage() const { return showsPage_; }
    QString plainText() const { return plainText_; }
    bool hasTitlteObserver() const { return hasTitlteObserver_; }

    // ---- appearance (called by the navigation stack) ----
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;

    // ---- buttons ----
    // Back through the page's history, else leaves the screen. Hides the base's pop.
    Q_INVOKABLE void backBtnPressed() override;
    Q_INVOKABLE void close();
    Q_INVOKABLE void goWebHome();
    Q_INVOKABLE void doAddFriends() { appearClick(); }
    Q_INVOKABLE void refreshHtml();

    // ---- the action panel ----
    Q_INVOKABLE void appearClick();
    Q_INVOKABLE void exitClick();
    Q_INVOKABLE void floatClick();
    Q_INVOKABLE void refreshClick();
    Q_INVOKABLE void copyClick();
    bool panelOpen() const { return panelOpen_; }
    bool panelClosing() const { return panelClosing_; }
    bool isFloatFlag() const { return isFloatFlag_; }
    QString floatTitle() const;

    // ---- the floating-ball switch ----
    // "<user id>+FloatingBall_ISSHOW_KEY" for the application's current user.
    QString floatingBallKey() const;
    // On when the stored value is a non-empty text whose integer value is not 0.
    bool floatingBallSwitchedOn() const;

    // ---- drag-to-float during the back-edge swipe ----
    std::optional<bool> gestureRecognizerShouldBegin() const override { return true; }
    // The navigation view's back swipe drives the functions below; the stack pops the screen.
    void backSwipeBegan(QPointF location) override;
    void backSwipeChanged(double translationX, QPointF location) override;
    void backSwipeEnded(bool completed, bool cancelled) override;
    // The back swipe starts: for a group web-menu page on a stack of more than one screen the
    // corner target comes (off screen) and the frame link starts. Always true.
    Q_INVOKABLE bool beginEdgeSwipe(bool screenEdgePan = true);
    // The gesture, in window coordinates; the frame link reads it.
    Q_INVOKABLE void edgePanBegan(QPointF location);
    Q_INVOKABLE void edgePanChanged(double translationX, QPointF location);
    // The finger lifted (completed: the swipe pops the screen) or the gesture was cancelled; the
    // gesture then returns to the possible state.
    Q_INVOKABLE void edgePanEnded(bool completed, bool cancelled = false);
    // One frame of the display link.
    void edgeAction();
    EdgeState edgeState() const { return edgeState_; }
    bool isContains() const { return isContains_; }
    bool hadAnimal() const { return hadAnimal_; }
    bool linkRunning() const;
    QRectF normalRect() const { return normalRect_; }
    WebFloatView* floatView() const { return floatView_.get(); }

    QSizeF screenSize() const { return screenSize_; }
    void setScreenSize(QSizeF size);

signals:
    void webUrlChanged();
    void typeChanged();
    void webViewChanged();
    void contentChanged();
    void panelChanged();
    void floatViewChanged();
    void screenSizeChanged();

private:
    bool decideNavigation(const QUrl& url);
    void pageTitleChanged();
    void pageUrlChanged();
    void setFloatFlag(bool on);
    void dropFloatView();

    std::shared_ptr<WebViewService> service_;
    QString webUrl_;
    uint type_ = 0;
    QString groupId_;
    QString homePathUrl_;

    std::unique_ptr<WebPage> webView_;
    std::unique_ptr<WebProgressBar> progressView_;
    bool loaded_ = false;
    bool appeared_ = false;
    bool showsPage_ = false;
    QString plainText_;
    bool plainOnly_ = false;
    QString plainOnlyText_;
    bool hasTitlteObserver_ = false;
    bool observesUrl_ = false;
    QMetaObject::Connection titleObserver_;
    QMetaObject::Connection urlObserver_;

    bool panelOpen_ = false;
    bool panelClosing_ = false;
    bool isFloatFlag_ = false;
    std::unique_ptr<Timer> panelTimer_;

    std::unique_ptr<WebFloatView> floatView_;
    std::unique_ptr<Timer> link_;
    bool edgeActive_ = false;
    EdgeState edgeState_ = Possible;
    double translationX_ = 0;
    QPointF location_;
    QRectF normalRect_;
    bool isContains_ = false;
    bool hadAnimal_ = false;
    QSizeF screenSize_{375, 667};
};

namespace media {

// Registers the QML types of the media views once per process.
void registerQmlTypes();

}  // namespace media
