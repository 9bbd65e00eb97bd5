#pragma once
// The server-configuration steps the shared context runs: start-up from the archived (or the
// packaged default) server list, applying a line, the route-file refresh and the app config.
// The shell owns one and forwards its SharedContext operations to it; the calls upward (IM
// re-login, keep-alive interval, update notice) are hooks. Main thread only.

#include "server/IPServer.h"
#include "server/QX_HttpRestHelper.h"
#include "server/ServerConfigInfo.h"
#include "server/UpdateNotice.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>

class ServerConfigFlow {
public:
    struct Hooks {
        std::function<void()> changeIMSeverReLogin;            // the current Account signs in again
        std::function<void(qint64 ms)> setKeepAliveInterval;   // the transport's keep-alive
        std::function<void(const UpdateNotice&)> showUpdateNotice;
    };

    ServerConfigFlow(std::shared_ptr<IPServer> ipServer, QX_HttpRestHelper* httpHelper, Hooks hooks = Hooks());

    // Start-up: the archived list's line, else the packaged default list's line (archived), else
    // the state in which nothing is configured and an app-config request; then the route file.
    void initBase();
    // Applies a line (nothing empties the four addresses), asks for the IM re-login, then reads
    // the app config.
    void setServerInfo(const std::optional<ServerConfigInfo>& line);
    // Downloads the route file; a list whose version differs from the archived one (none counts
    // as 0) and that has lines is archived and its line applied. done(true) when it was.
    void getConfigJson(const std::function<void(bool replaced)>& done = {});
    // Posts the app config and applies a reply that has "apiUrl"; done(true) when one was applied.
    void appVersionUpdate(const std::function<void(bool applied)>& done = {});

    // The configuration file's default server list when it names one, else the packaged one.
    static std::optional<NetWorkingConfigInfo> defaultServerList();

    // The keep-alive interval in milliseconds from the app config's "keepalive" seconds (a number
    // or a text, whole seconds); nothing below one second. Clamped to kMaxKeepAliveMs.
    static std::optional<qint64> keepAliveInterval(const QVariantMap& reply);
    // The transport keeps the interval as int milliseconds.
    static constexpr qint64 kMaxKeepAliveMs = std::numeric_limits<int>::max();

    // The request body of the app config: "type" "1" and "version" the build number.
    static QVariantMap appConfigParams();

private:
    std::shared_ptr<IPServer> ipServer_;
    QX_HttpRestHelper* httpHelper_;
    Hooks hooks_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
