/*
 * Implements a screen's appearance states, its deferred deletion and its calls into the navigation
 * stack. The stack calls beginAppearance() and endAppearance() as a pair around a change, and the
 * view hooks fire from there. Deletion waits for two things, the release by the stack and the last
 * view's detaching, in either order. The avatar viewer uses callbacks that all screens share.
 */
#include "shell/navigation/BaseViewController.h"

#include "foundation/BasicTool.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "server/ImageCache.h"
#include "shell/navigation/NavigationController.h"
#include "ui/BasicToolFeedback.h"

namespace {
BaseViewController::ImageBrowser& imageBrowser() {
    static BaseViewController::ImageBrowser browser;
    return browser;
}
}  // namespace

BaseViewController::BaseViewController(QString viewName, QString module, QObject* parent)
    : QObject(parent), viewName_(std::move(viewName)), module_(std::move(module)) {}

// By now the members of a derived screen are already destroyed, so code run by this disposal must
// not use them.
BaseViewController::~BaseViewController() { disposables_->dispose(); }

void BaseViewController::setTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    emit titleChanged();
}

QUrl BaseViewController::viewUrl() const {
    return QUrl(QStringLiteral("qrc:/qt/qml/IMClient/%1/%2.qml").arg(module_, viewName_));
}

void BaseViewController::setHidesBottomBarWhenPushed(bool hides) {
    if (hides == hidesBottomBar_) return;
    hidesBottomBar_ = hides;
    emit hidesBottomBarWhenPushedChanged();
}

void BaseViewController::beginAppearance(bool appearing) {
    if (appearing) {
        // A repeated call in the same direction is ignored, but a reversal passes: a screen still
        // Disappearing goes straight to Appearing, without viewDidDisappear() for the leave it had
        // begun.
        if (appearance_ == Appearing || appearance_ == Appeared) return;
        loadOnce();
        // Set before the hook, so isAppearing() is already true inside viewWillAppear(), though
        // still false in viewDidLoad().
        appearance_ = Appearing;
        viewWillAppear();
    } else {
        if (appearance_ == Disappearing || appearance_ == Disappeared) return;
        appearance_ = Disappearing;
        viewWillDisappear();
    }
}

void BaseViewController::loadOnce() {
    if (viewLoaded_) return;
    // Set before the hook, so a nested call from viewDidLoad() cannot run it twice.
    viewLoaded_ = true;
    viewDidLoad();
}

// Completes whichever direction was begun last; without a begun change it does nothing.
void BaseViewController::endAppearance() {
    if (appearance_ == Appearing) {
        appearance_ = Appeared;
        viewDidAppear();
    } else if (appearance_ == Disappearing) {
        appearance_ = Disappeared;
        viewDidDisappear();
    }
}

void BaseViewController::releaseWhenUnviewed() {
    releasePending_ = true;
    // Deferred, because the caller may be running inside one of this screen's own methods. With
    // views still attached, viewDetached() does the deletion later.
    if (views_ == 0) deleteLater();
}

void BaseViewController::viewDetached() {
    // An unmatched detach must not take the count below zero, or the zero test would miss the
    // moment to delete.
    if (views_ > 0) --views_;
    if (views_ == 0 && releasePending_) deleteLater();
}

NavigationController* BaseViewController::presentViewController(BaseViewController* screen, bool animated) {
    if (!navigation_ || !screen) return nullptr;
    return navigation_->presentViewController(screen, animated);
}

void BaseViewController::dismissViewControllerAnimated(bool animated) {
    if (navigation_) navigation_->dismissViewControllerAnimated(animated);
}

void BaseViewController::backBtnPressed() {
    if (!navigationItem()->barInteractive()) return;  // the bar takes no touches now
    if (navigation_) navigation_->popViewControllerAnimated(true);
}

void BaseViewController::showUserAvatarBigImage(const QString& userId, const QString& avatarAddress, ImageCache* cache,
                                                UIWindow* window) {
    if (BasicTool::isStringEmpty(userId)) {
        BasicToolFeedback::showAlertInfo(mlxTr(QStringLiteral("无效的参数，无法查看头像！")), window);
        return;
    }
    if (BasicTool::isStringEmpty(avatarAddress)) {
        BasicToolFeedback::showAlertInfo(mlxTr(QStringLiteral("还没有设置头像！")), window);
        return;
    }
    const QImage cached = cache ? cache->imageFromMemory(avatarAddress) : QImage();
    const ImageBrowser& browser = imageBrowser();
    // The cached picture needs showImage; without that callback the address is used even when the
    // picture is at hand.
    if (!cached.isNull() && browser.showImage) {
        browser.showImage(cached);
    } else if (browser.showImageWithURL) {
        browser.showImageWithURL(avatarAddress);
    } else {
        IMLOG(QStringLiteral("image browser not available: %1").arg(Log::content(avatarAddress)));
    }
}

void BaseViewController::installImageBrowser(ImageBrowser browser) { imageBrowser() = std::move(browser); }
