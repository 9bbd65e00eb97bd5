/*
 * Shows short messages as toasts and titled ones as a one-button alert, on the given window or
 * else the key window.
 */
#include "ui/BasicToolFeedback.h"

#include "ui/Alerts.h"

namespace {
UIWindow* windowOr(UIWindow* window) { return window ? window : UIWindow::keyWindow(); }
}  // namespace

void BasicToolFeedback::showAlertInfo(const QString& text, UIWindow* window) {
    if (UIWindow* w = windowOr(window)) w->toast()->showToastWarn(text);
}

void BasicToolFeedback::showAlertError(const QString& text, UIWindow* window) { showAlertInfo(text, window); }

void BasicToolFeedback::showAlert(const QString& title, const QString& content, const QString& btnTitle,
                                  UIWindow* window) {
    UIWindow* w = windowOr(window);
    // With neither a given nor a key window, the message is dropped silently.
    if (!w) return;
    auto* alert = new UIAlertController(title, content);
    alert->addAction(btnTitle, UIAlertController::Default);
    alert->present(w);
}

void BasicToolFeedback::showUserDefintToast(const QString& text, UIWindow* window, std::function<void()> atHide) {
    // Without a window atHide is never called, so no step that must happen should depend on it.
    if (UIWindow* w = windowOr(window)) w->toast()->showUserDefineToast_OK(text, std::move(atHide));
}
