#pragma once
// The application, device, network and language facts that every REST request carries in its
// headers (and the IM sign-in packet reads two of), with the header names.
//
// The facts that depend on the platform come from replaceable sources so that tests, and the
// application shell on start-up, can set them: the machine identifier, the interface language,
// the reachability monitor and the version texts.

#include <QString>
#include <functional>
#include <memory>

// Reachability of the network as the request headers report it.
class NetworkReachability {
public:
    enum class Status { Unknown, NotReachable, ViaWiFi, ViaWWAN };
    enum class RadioTechnology {
        Unknown, GPRS, Edge, WCDMA, HSDPA, HSUPA, CDMA1x, CDMAEVDORev0, CDMAEVDORevA, CDMAEVDORevB, eHRPD, LTE, NR
    };
    virtual ~NetworkReachability() = default;
    virtual Status status() const = 0;
    // The radio access technology while reachable over the cellular network.
    virtual RadioTechnology radioTechnology() const { return RadioTechnology::Unknown; }

    // The system's network information (Qt's reachability back end; a wired or wireless LAN
    // counts as Wi-Fi). Created on the main thread by HttpService::sharedInstance().
    static std::shared_ptr<NetworkReachability> createDefault();
};

class AppConfig {
public:
    static QString versionCodeKey() { return QStringLiteral("versionCode"); }
    static QString versionNameKey() { return QStringLiteral("versionName"); }
    static QString brandKey() { return QStringLiteral("brand"); }
    static QString systemVersionKey() { return QStringLiteral("systemVersion"); }
    static QString networkTypeKey() { return QStringLiteral("networkType"); }
    static QString modleTypeKey() { return QStringLiteral("modleType"); }
    static QString modleType() { return QStringLiteral("iOS"); }

    // Short version text and build number of the application.
    static QString appVersion();
    static QString appBuildVersion();
    static QString appName();
    static QString sysVersion();
    // The device's model name from its machine identifier; an unknown identifier unchanged.
    static QString currentModel();
    static QString modelName(const QString& machineIdentifier);
    // "wifi", "4g", "no network", ... or the empty text.
    static QString netconnType();
    static QString netconnType(NetworkReachability::Status status, NetworkReachability::RadioTechnology tech);
    // "in-ID", "en-US", "vi-VN" or "zh-CN" from the interface language.
    static QString languages();
    static QString languageTag(const QString& languageCode);

    // ---- sources (process-wide; an empty value restores the default) ----
    static void setVersions(const QString& shortVersion, const QString& buildVersion);
    // Default: the processor architecture the kernel reports (the desktop as "Simulator 64").
    static void setMachineIdentifierSource(std::function<QString()> source);
    // The language code chosen in the application, else the system's first preferred language.
    static void setLanguageSource(std::function<QString()> source);
    static void setReachability(std::shared_ptr<NetworkReachability> reachability);
    static std::shared_ptr<NetworkReachability> reachability();
};
