/*
 * Describes the app, the device, the network and the language as short texts. Versions, device
 * identifier and language come from values set by the caller, with Qt's own as the fallback; the
 * network type has no fallback and stays empty until a reachability object is set. One mutex
 * guards these settings, and the objects and functions they hold are copied out and used after it
 * is released. Fixed mappings then turn the raw values into the final names and tags.
 */
#include "server/AppConfig.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QNetworkInformation>
#include <QSysInfo>

namespace {

// Guards the five values below. A QMutex is not recursive by default, so code holding it must not
// call a function here that locks it again.
QMutex g_mutex;
// An empty text means nothing was set, as does an empty function in the two sources below; the
// readers then turn to Qt.
QString g_shortVersion;
QString g_buildVersion;
std::function<QString()> g_machineSource;
std::function<QString()> g_languageSource;
std::shared_ptr<NetworkReachability> g_reachability;

class QtReachability : public NetworkReachability {
public:
    Status status() const override {
        const QNetworkInformation* info = QNetworkInformation::instance();
        // Without a loaded backend the state cannot be told, which is a different answer from
        // being offline.
        if (!info) return Status::Unknown;
        switch (info->reachability()) {
        case QNetworkInformation::Reachability::Disconnected: return Status::NotReachable;
        // These three all count as connected, so a network without internet access is still
        // reported by its medium: Local over WiFi gives ViaWiFi.
        case QNetworkInformation::Reachability::Online:
        case QNetworkInformation::Reachability::Site:
        case QNetworkInformation::Reachability::Local:
            switch (info->transportMedium()) {
            case QNetworkInformation::TransportMedium::Cellular: return Status::ViaWWAN;
            // A wired connection is reported as WiFi, so netconnType() answers "wifi" for it.
            case QNetworkInformation::TransportMedium::Ethernet:
            case QNetworkInformation::TransportMedium::WiFi: return Status::ViaWiFi;
            // A connection over another medium, such as Bluetooth, ends as Unknown and not as
            // NotReachable.
            default: return Status::Unknown;
            }
        default: return Status::Unknown;
        }
    }
};

const QHash<QString, QString>& modelTable() {
    // C++ runs this initialiser once, even with several threads calling, and the table does not
    // change afterwards, so lookups need no lock.
    static const QHash<QString, QString> t = [] {
        QHash<QString, QString> m;
        // Lets several identifiers share one name: "iPhone6,1" and "iPhone6,2" both give "iPhone
        // 5s". As insert() replaces, an identifier listed twice would keep the name of its last
        // row.
        auto add = [&m](std::initializer_list<const char*> ids, const char* name) {
            for (const char* id : ids) m.insert(QString::fromLatin1(id), QString::fromLatin1(name));
        };
        add({"iPhone1,1"}, "iPhone 1G");
        add({"iPhone1,2"}, "iPhone 3G");
        add({"iPhone2,1"}, "iPhone 3GS");
        add({"iPhone3,1"}, "iPhone 4");
        add({"iPhone3,2"}, "iPhone 4 Verizon");
        add({"iPhone4,1"}, "iPhone 4S");
        add({"iPhone5,2"}, "iPhone 5");
        add({"iPhone5,3", "iPhone5,4"}, "iPhone 5c");
        add({"iPhone6,1", "iPhone6,2"}, "iPhone 5s");
        add({"iPhone7,1"}, "iPhone 6 Plus");
        add({"iPhone7,2"}, "iPhone 6");
        add({"iPhone8,1"}, "iPhone 6s");
        add({"iPhone8,2"}, "iPhone 6s Plus");
        add({"iPhone8,4"}, "iPhone SE");
        add({"iPhone9,1", "iPhone9,3"}, "iPhone 7");
        add({"iPhone9,2", "iPhone9,4"}, "iPhone 7 Plus");
        add({"iPhone10,1"}, "iPhone 8 Global");
        add({"iPhone10,2"}, "iPhone 8 Plus Global");
        add({"iPhone10,3"}, "iPhone X Global");
        add({"iPhone10,4"}, "iPhone 8 GSM");
        add({"iPhone10,5"}, "iPhone 8 Plus GSM");
        add({"iPhone10,6"}, "iPhone X GSM");
        add({"iPhone11,2"}, "iPhone XS");
        add({"iPhone11,4"}, "iPhone XS Max (China)");
        add({"iPhone11,6"}, "iPhone XS Max");
        add({"iPhone11,8"}, "iPhone XR");
        add({"i386"}, "Simulator 32");
        add({"x86_64"}, "Simulator 64");
        add({"iPad1,1"}, "iPad");
        add({"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"}, "iPad 2");
        add({"iPad3,1", "iPad3,2", "iPad3,3"}, "iPad 3");
        add({"iPad3,4", "iPad3,5", "iPad3,6"}, "iPad 4");
        add({"iPad4,1", "iPad4,2", "iPad4,3"}, "iPad Air");
        add({"iPad5,3", "iPad5,4"}, "iPad Air 2");
        add({"iPad6,3", "iPad6,4"}, "iPad Pro 9.7-inch");
        add({"iPad6,7", "iPad6,8"}, "iPad Pro 12.9-inch");
        add({"iPad6,11", "iPad6,12"}, "iPad 5");
        add({"iPad7,1", "iPad7,2"}, "iPad Pro 12.9-inch 2");
        add({"iPad7,3", "iPad7,4"}, "iPad Pro 10.5-inch");
        add({"iPad2,5", "iPad2,6", "iPad2,7"}, "iPad mini");
        add({"iPad4,4", "iPad4,5", "iPad4,6"}, "iPad mini 2");
        add({"iPad4,7", "iPad4,8", "iPad4,9"}, "iPad mini 3");
        add({"iPad5,1", "iPad5,2"}, "iPad mini 4");
        add({"iPod1,1"}, "iTouch");
        add({"iPod2,1"}, "iTouch2");
        add({"iPod3,1"}, "iTouch3");
        add({"iPod4,1"}, "iTouch4");
        add({"iPod5,1"}, "iTouch5");
        add({"iPod7,1"}, "iTouch6");
        return m;
    }();
    return t;
}

}  // namespace

std::shared_ptr<NetworkReachability> NetworkReachability::createDefault() {
    // If no backend can be loaded, the object is still returned and its status() answers Unknown.
    // It takes effect only once it is passed to setReachability().
    if (!QNetworkInformation::instance()) QNetworkInformation::loadDefaultBackend();
    return std::make_shared<QtReachability>();
}

QString AppConfig::appVersion() {
    QMutexLocker lock(&g_mutex);
    if (!g_shortVersion.isEmpty()) return g_shortVersion;
    return QCoreApplication::applicationVersion();
}

QString AppConfig::appBuildVersion() {
    QMutexLocker lock(&g_mutex);
    // With no build set, this falls back on the same Qt value as appVersion(), so both can return
    // the same text.
    if (!g_buildVersion.isEmpty()) return g_buildVersion;
    return QCoreApplication::applicationVersion();
}

QString AppConfig::appName() { return QCoreApplication::applicationName(); }

QString AppConfig::sysVersion() { return QSysInfo::productVersion(); }

QString AppConfig::currentModel() {
    std::function<QString()> source;
    {
        // The function is copied under the lock and called after it is released; a source that
        // itself calls AppConfig would otherwise deadlock.
        QMutexLocker lock(&g_mutex);
        source = g_machineSource;
    }
    return modelName(source ? source() : QSysInfo::currentCpuArchitecture());
}

// An identifier without a row comes back unchanged: "iPhone5,2" gives "iPhone 5", while "arm64"
// stays "arm64".
QString AppConfig::modelName(const QString& id) { return modelTable().value(id, id); }

QString AppConfig::netconnType() {
    // The local shared pointer keeps the object alive through both calls, even if another thread
    // replaces it meanwhile.
    const auto r = reachability();
    if (!r) return QString();
    return netconnType(r->status(), r->radioTechnology());
}

QString AppConfig::netconnType(NetworkReachability::Status status, NetworkReachability::RadioTechnology tech) {
    using S = NetworkReachability::Status;
    using T = NetworkReachability::RadioTechnology;
    // The radio technology counts only for ViaWWAN: with LTE, ViaWWAN gives "4g", while ViaWiFi
    // still gives "wifi".
    switch (status) {
    case S::NotReachable: return QStringLiteral("no network");
    case S::ViaWiFi: return QStringLiteral("wifi");
    case S::ViaWWAN:
        switch (tech) {
        case T::GPRS: return QStringLiteral("gprs");
        case T::Edge: return QStringLiteral("2.75g edge");
        case T::WCDMA: return QStringLiteral("3g");
        case T::HSDPA: return QStringLiteral("3.5g hsdpa");
        case T::HSUPA: return QStringLiteral("3.5g hsupa");
        case T::CDMA1x: return QStringLiteral("2g");
        case T::CDMAEVDORev0:
        case T::CDMAEVDORevA:
        case T::CDMAEVDORevB: return QStringLiteral("3g");
        case T::eHRPD: return QStringLiteral("hrpd");
        case T::LTE: return QStringLiteral("4g");
        // An unlisted technology gives an empty text, as an unknown status does; "no network" is
        // kept for NotReachable.
        default: return QString();
        }
    default: return QString();
    }
}

QString AppConfig::languages() {
    std::function<QString()> source;
    {
        QMutexLocker lock(&g_mutex);
        source = g_languageSource;
    }
    // The first of the system's languages is used. value(0) also copes with an empty list, for
    // which languageTag() gives its default.
    return languageTag(source ? source() : QLocale::system().uiLanguages().value(0));
}

QString AppConfig::languageTag(const QString& code) {
    // The tests are case-sensitive and the first hit wins: "en-ID" passes over "id" and gives
    // "en-US", "vi" gives "vi-VN", and "fr-FR" matches none and gives "zh-CN".
    if (code.contains(u"id")) return QStringLiteral("in-ID");
    if (code.contains(u"en")) return QStringLiteral("en-US");
    if (code.contains(u"vi")) return QStringLiteral("vi-VN");
    return QStringLiteral("zh-CN");
}

void AppConfig::setVersions(const QString& shortVersion, const QString& buildVersion) {
    // Both texts change under one lock. Passing an empty text brings back Qt's version for that
    // part.
    QMutexLocker lock(&g_mutex);
    g_shortVersion = shortVersion;
    g_buildVersion = buildVersion;
}

void AppConfig::setMachineIdentifierSource(std::function<QString()> source) {
    QMutexLocker lock(&g_mutex);
    // An empty function brings back the CPU architecture as the identifier.
    g_machineSource = std::move(source);
}

void AppConfig::setLanguageSource(std::function<QString()> source) {
    QMutexLocker lock(&g_mutex);
    g_languageSource = std::move(source);
}

void AppConfig::setReachability(std::shared_ptr<NetworkReachability> reachability) {
    QMutexLocker lock(&g_mutex);
    // Passing null makes netconnType() return an empty text again. Callers still holding the
    // former object can finish with it.
    g_reachability = std::move(reachability);
}

std::shared_ptr<NetworkReachability> AppConfig::reachability() {
    QMutexLocker lock(&g_mutex);
    // Returns a copy of the pointer, so the caller shares ownership and uses the object without
    // holding the lock.
    return g_reachability;
}
