/*
 * Chooses which server line the client uses and pushes it, with the app config, into the shared
 * IPServer. Start-up takes a line from the archive or the default list, applies it, asks for the
 * IM re-login and requests the app config; the route file is requested last and may replace both
 * archive and line. Replies arrive in callbacks that check a weak reference to lifetime_ before
 * touching members.
 */
#include "server/ServerConfigFlow.h"

#include "foundation/Collections.h"
#include "foundation/Log.h"
#include "server/AppConfig.h"
#include "server/ClientConfig.h"

#include <QFile>
#include <algorithm>

ServerConfigFlow::ServerConfigFlow(std::shared_ptr<IPServer> ipServer, QX_HttpRestHelper* httpHelper, Hooks hooks)
    : ipServer_(std::move(ipServer)), httpHelper_(httpHelper), hooks_(std::move(hooks)) {}

// A configured path that cannot be opened or parsed gives nothing; it does not fall back to the
// packaged list.
std::optional<NetWorkingConfigInfo> ServerConfigFlow::defaultServerList() {
    const QString path = ClientConfig::current().defaultServerList;
    if (path.isEmpty()) {
        const auto packaged = IPServer::readLocalFileWithName(QStringLiteral("vedizuziv_server_config"));
        return packaged ? NetWorkingConfigInfo::fromJson(*packaged) : std::nullopt;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        IMLOG(QStringLiteral("默认服务器列表无法读取：%1").arg(path));
        return std::nullopt;
    }
    const auto parsed = Json::parse(f.readAll());
    auto list = parsed ? NetWorkingConfigInfo::fromJson(*parsed) : std::nullopt;
    if (!list) IMLOG(QStringLiteral("默认服务器列表不是JSON对象：%1").arg(path));
    return list;
}

std::optional<qint64> ServerConfigFlow::keepAliveInterval(const QVariantMap& reply) {
    const QVariant keepalive = reply.value(QStringLiteral("keepalive"));
    const qint64 seconds = keepalive.typeId() == QMetaType::QString ? Json::leadingInteger(keepalive.toString())
                                                                    : Json::integerOf<qint64>(keepalive).value_or(0);
    // Missing, unreadable, zero and negative values all end here, so the hook is not called for
    // them.
    if (seconds < 1) return std::nullopt;
    // 30 seconds give 30000; 3000000 seconds would give 3000000000 and are cut to 2147483647.
    return std::min(Numbers::saturatingMul(seconds, 1000), kMaxKeepAliveMs);
}

QVariantMap ServerConfigFlow::appConfigParams() {
    return QVariantMap{{"type", QStringLiteral("1")}, {"version", AppConfig::appBuildVersion()}};
}

void ServerConfigFlow::initBase() {
    if (auto archived = NetWorkingConfigInfo::unarchive()) {
        setServerInfo(archived->getDefaultServerInfo());
    } else if (auto packaged = defaultServerList()) {
        setServerInfo(packaged->getDefaultServerInfo());
        // Must follow getDefaultServerInfo(), which stores a random pick in defaultApiUrl;
        // archived earlier, the list would lack it.
        packaged->archive();  // so that a random pick survives
    } else {
        // No line exists here, so the re-login hook is skipped, but the app config is still
        // requested because its reply can supply addresses.
        ipServer_->configureDefaultInfo(std::nullopt);
        appVersionUpdate();
    }
    getConfigJson();
}

void ServerConfigFlow::setServerInfo(const std::optional<ServerConfigInfo>& line) {
    ipServer_->applyServerLine(line);
    if (hooks_.changeIMSeverReLogin) hooks_.changeIMSeverReLogin();
    appVersionUpdate();
}

void ServerConfigFlow::getConfigJson(const std::function<void(bool)>& done) {
    if (!httpHelper_) {
        if (done) done(false);
        return;
    }
    const std::weak_ptr<int> alive = lifetime_;
    httpHelper_->getCongfigJsonFileComplete([this, alive, done](const std::optional<QVariant>& object) {
        bool replaced = false;
        auto finish = [&] {
            if (done) done(replaced);
        };
        // finish() uses only the callback's own data, so done is called even when this object is
        // gone; everything below needs it alive.
        if (!alive.lock() || !object) return finish();
        auto list = NetWorkingConfigInfo::fromJson(*object);
        if (!list) return finish();
        const auto archived = NetWorkingConfigInfo::unarchive();
        const qint64 archivedVersion = archived ? archived->version : 0;
        // Any difference counts, not just a higher number: archived 7 and downloaded 5 replaces
        // the archive.
        if (list->version == archivedVersion) return finish();
        const auto line = list->getDefaultServerInfo();
        if (!line) {
            // A list without lines would leave the client with no server at all: keep the old one.
            IMLOG(QStringLiteral("route.json 没有可用的服务器线路，已忽略"));
            return finish();
        }
        // The line may have been matched through the archived list's choice, which leaves this
        // list's defaultApiUrl unset; storing it keeps that choice once the old archive is
        // overwritten.
        list->defaultApiUrl = line->apiUrl;
        // Reports whether the file was written; the line is applied in either case.
        replaced = list->archive();
        setServerInfo(line);
        finish();
    });
}

void ServerConfigFlow::appVersionUpdate(const std::function<void(bool)>& done) {
    if (!httpHelper_) {
        if (done) done(false);
        return;
    }
    const std::weak_ptr<int> alive = lifetime_;
    httpHelper_->appConfigCheckToServer(appConfigParams(), [this, alive, done](bool ok, const QVariantMap& reply) {
        bool applied = false;
        if (ok && alive.lock()) {
            if (reply.contains(QStringLiteral("apiUrl"))) {
                ipServer_->configureDefaultInfo(reply);
                applied = true;
                const std::optional<qint64> keepAliveMs = keepAliveInterval(reply);
                if (keepAliveMs && hooks_.setKeepAliveInterval) hooks_.setKeepAliveInterval(*keepAliveMs);
            } else {
                IMLOG(QStringLiteral("IP ----- 保存或覆盖 失败"));
            }
            // Checked apart from "apiUrl", so a reply that configures nothing can still announce
            // an update.
            if (const auto notice = UpdateNotice::fromAppConfig(reply); notice && hooks_.showUpdateNotice)
                hooks_.showUpdateNotice(*notice);
        }
        if (done) done(applied);
    });
}
