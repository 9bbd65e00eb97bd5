#pragma once
// The feedback shortcuts of the basic tool: warning toasts under the names of alerts, a one-button
// alert and the check-mark toast. They act on the application's key window unless one is given.

#include "ui/UIWindow.h"

#include <functional>

class BasicToolFeedback {
public:
    // Both show the warning toast (not the error toast) on the window.
    static void showAlertInfo(const QString& text, UIWindow* window = nullptr);
    static void showAlertError(const QString& text, UIWindow* window = nullptr);
    // A titled alert with one button that only closes it.
    static void showAlert(const QString& title, const QString& content, const QString& btnTitle,
                          UIWindow* window = nullptr);
    // The check-mark toast; hides after 2 s with a block, 0.5 s without, then runs the block.
    static void showUserDefintToast(const QString& text, UIWindow* window, std::function<void()> atHide);
};
