#pragma once
// The process-wide shared context: the window, the server configuration, the HTTP service
// manager and the REST client, created once at launch and kept for the process. Creating it
// chooses the server line (archived list, else the default list) and starts the route-file
// refresh and the app-config request.

#include "server/ServerConfigFlow.h"
#include "server/SharedContext.h"
#include "server/ToastWindow.h"
#include "ui/UIWindow.h"

#include <QPointer>
#include <memory>

// The server-access code's toasts on the application window.
class WindowToasts : public ToastWindow {
public:
    explicit WindowToasts(UIWindow* window) : window_(window) {}
    void removeToast() override;
    void showToastWarn(const QString& text) override;
    void showToastError(const QString& text) override;
    void showLoadingHud() override;
    void hideLoadingHud() override;

private:
    QPointer<UIWindow> window_;
};

class AppSharedContext : public SharedContext {
public:
    // hooks.changeIMSeverReLogin, setKeepAliveInterval and showUpdateNotice default to the
    // current account, the transport and an alert on the window.
    AppSharedContext(UIWindow* window, HttpService::UserHandle userHandle, ServerConfigFlow::Hooks hooks = {});
    ~AppSharedContext() override;

    std::shared_ptr<IPServer> ipServer() override { return ipServer_; }
    QX_HttpRestHelper* httpHelper() override { return httpHelper_.get(); }
    HttpServiceManager* httpManager() override { return serviceManager_.get(); }
    ToastWindow* window() override { return &toasts_; }
    UIWindow* uiWindow() const { return uiWindow_; }
    HttpService::UserHandle handle() const { return serviceManager_->handle(); }

    void setServerInfo(const std::optional<ServerConfigInfo>& line) override { flow_->setServerInfo(line); }
    void getConfigJson() override { flow_->getConfigJson(); }
    void appVersionUpdate() override { flow_->appVersionUpdate(); }

    // The update notice as an alert on the window: "确认" opens the address and leaves the alert
    // on screen; "取消" closes it.
    static void presentUpdateNotice(const UpdateNotice& notice, UIWindow* window);

private:
    QPointer<UIWindow> uiWindow_;
    WindowToasts toasts_;
    std::shared_ptr<IPServer> ipServer_;
    std::unique_ptr<HttpServiceManager> serviceManager_;
    std::unique_ptr<QX_HttpRestHelper> httpHelper_;
    std::unique_ptr<ServerConfigFlow> flow_;
};
