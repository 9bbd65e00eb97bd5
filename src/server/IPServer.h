#pragma once
// The process-wide server configuration: the addresses of the line in use and what the app
// config sets (avatar base, switches, texts, update notice). Created once by the shell with every
// field empty; read and changed on the main thread.

#include "server/ServerConfigInfo.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <map>
#include <optional>

class IPServer {
public:
    QString BASE_URL;
    QString BASE_URL_UPLOAD;
    QString IM_SERVER_IP;
    QString IM_SERVER_PORT;
    QString ALIYUNOSS;
    QString payAddress;
    bool payJump = false;
    bool inviteSwitch = false;
    bool useMobileRegister = false;
    QString redText;
    QString ob;
    QString explore;
    QString discovery;
    QString h5config;
    QString versionStatus;
    QString iosTitle;
    QString iosUpdateContent;
    QString iosAddress;

    // Applies an app-config reply, or with nothing sets the state in which nothing is configured.
    void configureDefaultInfo(const std::optional<QVariantMap>& reply);
    // Applies a server line's addresses and the avatar base; nothing empties the four addresses.
    void applyServerLine(const std::optional<ServerConfigInfo>& line);

    // "v<short version>(<build>)", computed on first read.
    QString appVersion();
    // The device clock (not the network clock) in whole milliseconds since 1970.
    static qint64 realLongTimeStamp();
    // The JSON object of the packaged resource "<name>.json"; nothing when missing or not JSON.
    static std::optional<QVariant> readLocalFileWithName(const QString& name);
    // The avatar base of the configuration file, replaced by the stored "K_aliyunoss" when that
    // is non-empty.
    static QString startingAvatarBase();

    // Runs `changed` with the new value whenever an app config changes useMobileRegister (the
    // signed-out screens follow it while shown); removeObserver(id) ends it.
    int observeUseMobileRegister(std::function<void(bool)> changed);
    void removeObserver(int id);

    // User-defaults keys of the server configuration.
    static QString aliyunossKey() { return QStringLiteral("K_aliyunoss"); }

private:
    void applyAppConfig(const std::optional<QVariantMap>& reply);

    QString appVersion_;
    std::map<int, std::function<void(bool)>> mobileRegisterObservers_;
    int nextObserver_ = 0;
};
