#pragma once
// The discover tab: the friend circle, the QR-code scanner, then one row per web page of the app
// config's "h5config" (a JSON array of {"title", "url"}). The configured pages are made and start
// loading as soon as the content is built and are kept for the life of the screen, so an opened
// page shows at once and keeps its history and position between openings. A page minimised on
// its discover web page leaves a capsule at the right edge that brings it back. Where pages can
// only be shown in the system browser, a page's row hands its address over when tapped.

#include "shell/navigation/BaseViewController.h"
#include "shell/tabs/WebPage.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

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

    explicit FindingsViewController(QObject* parent = nullptr);
    ~FindingsViewController() override;

    // The view is about to appear: builds the content while no configured page exists.
    void viewWillAppear() override;
    // Builds the rows and the configured pages (DiscoverService::pages) anew.
    void initGUI();

    // Row of section s: 0 the friend circle, 1 the scanner, 2 + k the page of entry k.
    Q_INVOKABLE void selectRow(int section);
    // The capsule's open and title buttons, and its close button.
    Q_INVOKABLE void recoverBtnCilck();
    Q_INVOKABLE void closeBtnCilck();
    // The callback each discover web page runs when minimised: the capsule peeks. It holds the
    // screen weakly.
    std::function<void()> packupCallback();

    // The friend-circle background (MomentsService::changeBackground); without the service `done`
    // hears false.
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
