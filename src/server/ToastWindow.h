#pragma once
// The toasts and the loading indicator of the application window as the server-access code uses
// them. The application shell implements it on its window; tests use a recording fake.
// Called on the main thread only.

#include <QString>

class ToastWindow {
public:
    virtual ~ToastWindow() = default;
    virtual void removeToast() = 0;
    virtual void showToastWarn(const QString& text) = 0;
    virtual void showToastError(const QString& text) = 0;
    virtual void showLoadingHud() {}
    virtual void hideLoadingHud() {}
};
