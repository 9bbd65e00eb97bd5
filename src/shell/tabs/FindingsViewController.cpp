/*
 * Builds the rows of the discover tab and drives the capsule that brings a minimised page back.
 * Two fixed rows come first and the pages of DiscoverService follow, so section s stands for page
 * s - 2. A tap on a page row either hands the address to the system browser or stores the page in
 * webView_ and opens it. Minimising the opened page runs packupCallback, and from then on the
 * capsule's buttons expand it, reopen the page or hide the capsule.
 */
#include "shell/tabs/FindingsViewController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/routes/MomentsRoutes.h"
#include "shell/services/DiscoverService.h"
#include "shell/services/MomentsService.h"
#include "shell/tabs/DataWebViewController.h"

#include <QUrl>

namespace {
const QString kWebRowIcon = QStringLiteral("groupIcon");
}  // namespace

FindingsViewController::FindingsViewController(QObject* parent)
    : ShowNavBarViewController(QStringLiteral("FindingsView"), QStringLiteral("Shell"), parent) {}

FindingsViewController::~FindingsViewController() = default;

void FindingsViewController::viewWillAppear() {
    // With no configured page the array stays empty, so the rows are built again on each
    // appearance; with at least one, the loaded pages survive.
    if (webviewArray_.empty()) initGUI();
}

std::unique_ptr<WebPage> FindingsViewController::createWebviewWithUrl(const QString& url) {
    std::unique_ptr<WebPage> page = WebPage::create();
    // Without the web engine a load opens the system browser: that waits for the row's tap.
    if (!page->isExternal()) page->load(QUrl(url));
    return page;
}

void FindingsViewController::initGUI() {
    dataList_ = {mlxTr(QStringLiteral("朋友圈")), mlxTr(QStringLiteral("扫一扫"))};
    iconList_ = {QStringLiteral("find_friend"), QStringLiteral("find_sys")};
    // The array owns the pages, so a pointer taken from webPageAt does not outlive a rebuild.
    webviewArray_.clear();
    webUrls_.clear();
    webView_ = nullptr;
    const auto& discover = context().service<DiscoverService>();
    // One pass fills all four lists to keep them aligned: page k sits at k in webviewArray_ and
    // webUrls_, and at k + 2 in dataList_ and iconList_.
    for (const DiscoverService::Page& page : discover ? discover->pages() : QList<DiscoverService::Page>()) {
        dataList_.append(page.title);
        iconList_.append(kWebRowIcon);
        webviewArray_.push_back(createWebviewWithUrl(page.url));
        webUrls_.append(page.url);
    }
    isShow_ = false;
    capsule_ = CapsuleHidden;
    capsuleAnimated_ = false;
    emit contentChanged();
    emit capsuleChanged();
}

WebPage* FindingsViewController::webPageAt(int k) const {
    // The range test runs before the cast to size_t, so a negative k, such as -3 from section -1,
    // gives null.
    return k >= 0 && k < webPageCount() ? webviewArray_[size_t(k)].get() : nullptr;
}

void FindingsViewController::selectRow(int section) {
    NavigationController* nav = navigationController();
    if (!nav) return;
    if (section == 0) {
        ViewControllerFactory::open<Routes::CircleFriends>(nav, {});
        return;
    }
    if (section == 1) {
        ViewControllerFactory::open<Routes::ScanQRCode>(nav, {});
        return;
    }
    WebPage* page = webPageAt(section - 2);
    if (!page) return;
    // An external page leaves webView_ and the capsule alone, so a page minimised earlier can
    // still be reopened.
    if (page->isExternal()) {
        page->load(QUrl(webUrls_.value(section - 2)));
        return;
    }
    setCapsuleTitle(dataList_.value(section));
    webView_ = page;
    setCapsule(CapsuleHidden);
    openWebView();
}

void FindingsViewController::openWebView() {
    DataWebViewController::open(navigationController(), webView_.data(), packupCallback());
}

std::function<void()> FindingsViewController::packupCallback() {
    return whileAlive([this] { setCapsule(CapsulePeeking); });
}

void FindingsViewController::recoverBtnCilck() {
    // The first press expands the capsule with animation; the second hides it and reopens
    // webView_.
    if (!isShow_) {
        isShow_ = true;
        setCapsule(CapsuleExpanded, true);
        return;
    }
    isShow_ = false;
    setCapsule(CapsuleHidden);
    if (webView_) openWebView();
}

void FindingsViewController::closeBtnCilck() {
    isShow_ = false;
    setCapsule(CapsuleHidden);
}

void FindingsViewController::setCapsule(CapsuleState state, bool animated) {
    // isShow_ may be true only while the capsule is expanded.
    if (state != CapsuleExpanded) isShow_ = false;
    capsule_ = state;
    capsuleAnimated_ = animated;
    emit capsuleChanged();
}

int FindingsViewController::capsuleInset() const {
    switch (capsule_) {
    case CapsuleHidden: return 0;
    case CapsulePeeking: return 45;
    // At 160 the capsule, 156 wide, clears the right edge by 4 points.
    case CapsuleExpanded: return 160;
    }
    return 0;
}

void FindingsViewController::setCapsuleTitle(const QString& title) {
    if (title == capsuleTitle_) return;
    capsuleTitle_ = title;
    emit capsuleTitleChanged();
}

void FindingsViewController::changeBackground(const QString& address, std::function<void(bool)> done) {
    if (const auto& moments = context().service<MomentsService>()) {
        moments->changeBackground(address, std::move(done));
        return;
    }
    IMLOG(QStringLiteral("changeBackground: no friend-circle service"));
    // done was moved only on the path that returned, so it is still callable here.
    if (done) done(false);
}
