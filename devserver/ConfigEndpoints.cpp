// The server configuration the client reads: the route file (a plain file on the storage host,
// no envelope) and the app config.
#include "devserver/ImServer.h"
#include "devserver/RestServer.h"

#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>

namespace devserver {
namespace {

// An operator (or a test) can replace the route file and add app-config values by placing
// "route.json" or "app_config.json" in the data folder; they are read at every request.
std::optional<QByteArray> overrideFile(const ServerContext& c, const char* name) {
    QFile f(QDir(c.dataDir).filePath(QString::fromLatin1(name)));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

QVariantMap appConfig(const ServerContext& c) {
    const ServerAddresses& a = c.addresses;
    QVariantMap m{
        {"apiUrl", a.httpBase},
        {"uploadUrl", a.httpBase},
        {"imAddr", a.imAddress},
        {"imPort", QString::number(a.imPort)},
        {"aliyunoss", a.httpBase + QStringLiteral("/avatar/")},
        {"keepalive", ImServer::kClientKeepAliveSeconds},
        // The top-up page is an outside page: only its https address is configured here.
        {"payAddress", QStringLiteral("https://pay.example.com/recharge?channel=im")},
        {"payJump", 0},
        {"inviteSwitch", 0},
        {"useMobileRegister", 1},
        {"redPackBlessing", QStringLiteral("恭喜发财，大吉大利")},
        {"ob", "1"},
        // The stand-in card check and bank icons of BankCardEndpoints.cpp.
        {"iosAtt2", a.httpBase + QStringLiteral("/bankicons/")},
        {"iosAtt3", a.httpBase + QStringLiteral("/cardcheck/")},
        {"explore", ""},
        {"discovery", ""},
        {"h5config", "[]"},
        {"versionStatus", 0},
    };
    if (const auto extra = overrideFile(c, "app_config.json")) {
        const QJsonDocument doc = QJsonDocument::fromJson(*extra);
        const QVariantMap add = doc.object().toVariantMap();
        for (auto it = add.begin(); it != add.end(); ++it) {
            if (it.value().isNull()) m.remove(it.key());  // null in the file removes the key
            else m.insert(it.key(), it.value());
        }
    }
    return m;
}

}  // namespace

void registerConfigEndpoints(RestServer& server) {
    ServerContext& c = server.context();
    server.http().route("/route.json", QHttpServerRequest::Method::Get, [&c](const QHttpServerRequest&) {
        QByteArray body = overrideFile(c, "route.json").value_or(serverListJson(c.addresses));
        return QHttpServerResponse(QByteArray("application/json"), body);
    });
    server.addEndpoint(QStringLiteral("api/config/appConfig"), Access::Public,
                       [&c](const RestRequest&) { return RestReply::ok(appConfig(c)); });
}

}  // namespace devserver
