/*
 * Builds the server-access objects in the order they depend on each other and fills in the hooks
 * the caller left empty before the configuration flow takes them over. Toasts from the server code
 * and the update notice go to the same window, which is held weakly, so both are silently dropped
 * once it is gone.
 */
#include "shell/app/AppSharedContext.h"

#include "engine/Account.h"
#include "foundation/MLXLanguageManager.h"
#include "transport/KeepAliveDaemon.h"
#include "ui/Alerts.h"
#include "ui/UIWindow.h"

#include <QDesktopServices>
#include <QUrl>

void WindowToasts::removeToast() {
    if (window_) window_->toast()->removeToast();
}
void WindowToasts::showToastWarn(const QString& text) {
    if (window_) window_->toast()->showToastWarn(text);
}
void WindowToasts::showToastError(const QString& text) {
    if (window_) window_->toast()->showToastError(text);
}
void WindowToasts::showLoadingHud() {
    if (window_) window_->toast()->showLoadingWithContent();
}
void WindowToasts::hideLoadingHud() {
    if (window_) window_->toast()->removeToast();
}

// The helper is handed plain pointers to toasts_ and the service manager, and the flow gets one to
// the helper. The members are declared in that order, so destruction runs backwards and the flow
// goes first.
AppSharedContext::AppSharedContext(UIWindow* window, HttpService::UserHandle userHandle, ServerConfigFlow::Hooks hooks)
    : uiWindow_(window), toasts_(window), ipServer_(std::make_shared<IPServer>()) {
    serviceManager_ = std::make_unique<HttpServiceManager>(std::move(userHandle));
    httpHelper_ = std::make_unique<QX_HttpRestHelper>(&toasts_, ipServer_, serviceManager_.get());
    if (!hooks.changeIMSeverReLogin)
        hooks.changeIMSeverReLogin = [] {
            // Looked up when the hook runs, not when it is installed, so it reaches the account
            // current at that moment and does nothing without one.
            if (auto account = Account::current()) account->changeIMSeverReLogin();
        };
    if (!hooks.setKeepAliveInterval)
        hooks.setKeepAliveInterval = [](qint64 ms) { KeepAliveDaemon::setKEEP_ALIVE_INTERVAL(ms); };
    if (!hooks.showUpdateNotice) {
        QPointer<UIWindow> w = window;
        hooks.showUpdateNotice = [w](const UpdateNotice& notice) { presentUpdateNotice(notice, w); };
    }
    flow_ = std::make_unique<ServerConfigFlow>(ipServer_, httpHelper_.get(), std::move(hooks));
    // Comes last, once the hooks are complete and the objects handed to the flow exist.
    flow_->initBase();
}

AppSharedContext::~AppSharedContext() = default;

void AppSharedContext::presentUpdateNotice(const UpdateNotice& notice, UIWindow* window) {
    if (!window) return;
    auto* alert = new UIAlertController(notice.title, notice.message);
    if (notice.offersConfirm) {
        const QString address = notice.address;
        alert->addAction(mlxTr(QStringLiteral("确认")), UIAlertController::Default,
                         [address] { QDesktopServices::openUrl(QUrl(address)); });
    }
    if (notice.offersCancel) alert->addAction(mlxTr(QStringLiteral("取消")), UIAlertController::Cancel);
    alert->setRejectsDismiss(notice.rejectsDismiss);
    alert->present(window);
}
