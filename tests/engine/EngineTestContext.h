#pragma once
// The application context as the engine reads it, for headless accounts in tests: the REST client
// pointed at a local server, toasts that count loading indicators and keep warnings, a network
// that is always up.

#include "server/HttpServiceManager.h"
#include "server/IPServer.h"
#include "server/QX_HttpRestHelper.h"
#include "server/SharedContext.h"
#include "server/ToastWindow.h"
#include "transport/TransportEnvironment.h"

#include <memory>

namespace enginetest {

struct NullToasts : ToastWindow {
    int huds = 0;
    QStringList warnings;
    void removeToast() override {}
    void showToastWarn(const QString& text) override { warnings.append(text); }
    void showToastError(const QString&) override {}
    void showLoadingHud() override { ++huds; }
    void hideLoadingHud() override { --huds; }
};

// The shell's context, as far as the engine reads it.
class TestContext : public SharedContext {
public:
    TestContext(const QString& httpBase, const QString& imAddress) {
        ip->BASE_URL = httpBase;
        ip->IM_SERVER_IP = imAddress;
        helper = std::make_unique<QX_HttpRestHelper>(&toasts, ip, &manager);
    }
    std::shared_ptr<IPServer> ipServer() override { return ip; }
    QX_HttpRestHelper* httpHelper() override { return helper.get(); }
    HttpServiceManager* httpManager() override { return &manager; }
    ToastWindow* window() override { return &toasts; }
    void setServerInfo(const std::optional<ServerConfigInfo>&) override {}
    void getConfigJson() override {}
    void appVersionUpdate() override {}

    std::shared_ptr<IPServer> ip = std::make_shared<IPServer>();
    IMLoginUserPtr user;
    HttpServiceManager manager{[this] { return user; }};
    NullToasts toasts;
    std::unique_ptr<QX_HttpRestHelper> helper;
};

class FakeNetwork : public ReachabilityMonitor {
public:
    int status() const override { return 1; }
    void startNotifier(std::function<void(int)>) override {}
    void stopNotifier() override {}
};

}  // namespace enginetest
