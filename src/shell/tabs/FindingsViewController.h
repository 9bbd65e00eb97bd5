#pragma once
// The discover tab: the friend circle, the QR-code scanner, then one row per web page of the app
// config's "h5config" (a JSON array of {"title", "url"}). The configured pages are made and start
// loading as soon as the content is built and are kept for the life of the screen, so an opened
// page shows at once and keeps its history and position between openings. A page minimised on
// its discover web page leaves a capsule at the right edge that brings it back. Where pages can
// only be shown in the system browser, a page's row hands its address over when tapped.

#include "foundation/Timer.h"
#include "server/RestEndpoints.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/tabs/WebPage.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class Account;

class FindingsViewController : public ShowNavBarViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QStringList dataList READ dataList NOTIFY contentChanged)
    Q_PROPERTY(QStringList iconList READ iconList NOTIFY contentChanged)
    Q_PROPERTY(CapsuleState capsuleState READ capsuleState NOTIFY capsuleChanged)
    Q_PROPERTY(int capsuleInset READ capsuleInset NOTIFY capsuleChanged)
    Q_PROPERTY(bool capsuleAnimated READ capsuleAnimated NOTIFY capsuleChanged)
    Q_PROPERTY(bool isShow READ isShow NOTIFY capsuleChanged)
    Q_PROPERTY(QString capsuleTitle READ capsuleTitle NOTIFY capsuleTitleChanged)

public:
    // Hidden: left edge on the view's right edge. Peeking: 45 points show (the open button and the
    // start of the title). Expanded: the whole capsule, with the overlay over the list.
    enum CapsuleState { CapsuleHidden, CapsulePeeking, CapsuleExpanded };
    Q_ENUM(CapsuleState)

    // What the screen reads and calls; fromAccount() takes them from a signed-in account.
    struct Inputs {
        std::weak_ptr<Account> account;       // handed to the screens the fixed rows open
        std::function<QString()> h5config;    // read at every build
        std::function<QString()> currentUserId;
        RestEndpoints* rest = nullptr;        // the friend-circle background change
        std::shared_ptr<TimerFactory> timers; // for the discover web pages
    };
    static Inputs fromAccount(const std::shared_ptr<Account>& account);

    explicit FindingsViewController(Inputs inputs, QObject* parent = nullptr);
    ~FindingsViewController() override;

    // One configured web page.
    struct H5Entry {
        QString title;
        QString url;
    };
    // The usable entries of an "h5config" text: an empty list for an empty text, a text that is
    // not JSON or not an array. Elements that are not objects with a "title" text and an http(s)
    // "url" are skipped.
    static QList<H5Entry> parseH5Config(const QString& text);

    // The view is about to appear: builds the content while no configured page exists.
    void viewWillAppear() override;
    // Builds the rows and the configured pages anew.
    void initGUI();

    // Row of section s: 0 the friend circle, 1 the scanner, 2 + k the page of entry k.
    Q_INVOKABLE void selectRow(int section);
    // The capsule's open and title buttons, and its close button.
    Q_INVOKABLE void recoverBtnCilck();
    Q_INVOKABLE void closeBtnCilck();
    // The callback each discover web page runs when minimised: the capsule peeks. It holds the
    // screen weakly.
    std::function<void()> packupCallback();

    // Posts the friend-circle background and, when that succeeds, keeps the reply's address under
    // "backgroundPath"; `done` hears whether an address was stored.
    void changeBackground(const QString& address, std::function<void(bool stored)> done = {});

    QStringList dataList() const { return dataList_; }
    QStringList iconList() const { return iconList_; }
    CapsuleState capsuleState() const { return capsule_; }
    // How far the capsule's left edge sits left of the view's right edge.
    int capsuleInset() const;
    bool capsuleAnimated() const { return capsuleAnimated_; }
    bool isShow() const { return isShow_; }
    QString capsuleTitle() const { return capsuleTitle_; }

    int webPageCount() const { return int(webviewArray_.size()); }
    WebPage* webPageAt(int k) const;
    // The page most recently opened from the list; the capsule reopens it.
    WebPage* webView() const { return webView_.data(); }

    static constexpr int kCapsuleWidth = 156;

signals:
    void contentChanged();
    void capsuleChanged();
    void capsuleTitleChanged();

private:
    void setCapsule(CapsuleState state, bool animated = false);
    void setCapsuleTitle(const QString& title);
    void openWebView();
    std::unique_ptr<WebPage> createWebviewWithUrl(const QString& url);

    Inputs inputs_;
    QStringList dataList_;
    QStringList iconList_;
    std::vector<std::unique_ptr<WebPage>> webviewArray_;
    QStringList webUrls_;  // parallel to webviewArray_
    QPointer<WebPage> webView_;
    QString capsuleTitle_;
    CapsuleState capsule_ = CapsuleHidden;
    bool capsuleAnimated_ = false;
    bool isShow_ = false;
};
