#pragma once
// What the lower subsystems need of the application's shared context. The application shell
// implements it (owning the window, the server configuration, the manager and the REST client
// for the life of the process); ServerConfigFlow carries the server-configuration part of it.

#include "server/HttpServiceManager.h"
#include "server/IPServer.h"
#include "server/QX_HttpRestHelper.h"
#include "server/ServerConfigInfo.h"

#include <memory>
#include <optional>

class ToastWindow;

class SharedContext {
public:
    virtual ~SharedContext() = default;

    // The process-wide server configuration: the socket provider reads IM_SERVER_IP when it
    // rebuilds the WebSocket, uploads read BASE_URL_UPLOAD.
    virtual std::shared_ptr<IPServer> ipServer() = 0;
    // The process-wide REST client.
    virtual QX_HttpRestHelper* httpHelper() = 0;
    virtual HttpServiceManager* httpManager() = 0;
    // The application window that carries toasts and HUDs.
    virtual ToastWindow* window() = 0;

    // Applies a server line (nothing empties the addresses), then re-signs in to the IM server and
    // re-reads the app config.
    virtual void setServerInfo(const std::optional<ServerConfigInfo>& line) = 0;
    // Refreshes the server list from the route file.
    virtual void getConfigJson() = 0;
    // Reads the app config and applies it.
    virtual void appVersionUpdate() = 0;
};
