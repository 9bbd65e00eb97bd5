// "/api/msg/transfer": the mass send of one text to many groups and friends. It acts only as the
// token's user: "loginId" must be that user, every id of "gIds" one of their groups and every id of
// "userUids" one of their friends, and "msg" a text message. Every check runs before anything is
// delivered; each copy then goes over IM as that user's own chat, with a fingerprint of its own
// (the sent one and the receiver), so that a repeated request delivers nothing twice. The reply's
// data is {"result": "1"}.
#include "devserver/Endpoints.h"
#include "devserver/ServerContext.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace devserver {

using namespace endpoints;

namespace {

// A list of ids joined by ","; nullopt when an entry is empty or not an id.
std::optional<QStringList> idList(const QString& joined) {
    QStringList out;
    if (joined.isEmpty()) return out;
    for (const QString& part : joined.split(QLatin1Char(','))) {
        if (part.isEmpty() || !idOf(part)) return std::nullopt;
        if (!out.contains(part)) out << part;
    }
    return out;
}

}  // namespace

void registerMassSendEndpoint(RestServer& server, const std::shared_ptr<SocialStore>& social) {
    ServerContext& c = server.context();
    // The client names it with a leading "/" (it arrives as "//api/msg/transfer").
    server.addEndpoint(QStringLiteral("/api/msg/transfer"), Access::SignedIn, [&c, social](const RestRequest& r) {
        const qint64 me = *r.uid;
        if (idOf(r.body.value(QStringLiteral("loginId"))) != me) return forbidden(QStringLiteral("只能以自己的身份群发"));
        const auto gids = idList(text(r, "gIds"));
        const auto uids = idList(text(r, "userUids"));
        if (!gids || !uids) return badRequest(QStringLiteral("收信人有误"));
        if (gids->isEmpty() && uids->isEmpty()) return badRequest(QStringLiteral("请选择收信人"));
        for (const QString& gid : *gids)
            if (!social->member(gid, me)) return forbidden(QStringLiteral("不是群成员"));
        for (const QString& uid : *uids)
            if (!c.store.areFriends(me, uid.toLongLong())) return forbidden(QStringLiteral("对方不是您的好友"));

        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text(r, "msg").toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) return badRequest(QStringLiteral("消息有误"));
        const QJsonObject msg = doc.object();
        const QString fp = msg.value(QStringLiteral("fp")).toVariant().toString();
        const QString txt = msg.value(QStringLiteral("txt")).toString();
        if (msg.value(QStringLiteral("msgType")).toVariant().toLongLong() != 5 || fp.isEmpty() || txt.trimmed().isEmpty())
            return badRequest(QStringLiteral("消息有误"));
        if (!c.relayAs) return RestReply::fail(503, QStringLiteral("消息服务未启动"));

        // Only the text and the sender's name and avatar version travel; the server sets the rest.
        QJsonObject base{{"msgType", 5}, {"txt", txt}, {"route", QStringLiteral("2")},
                         {"name", msg.value(QStringLiteral("name"))}, {"avatar", msg.value(QStringLiteral("avatar"))},
                         {"time", c.now()}};
        for (const QString& gid : *gids) {
            QJsonObject p = base;
            p.insert("type", 2);
            p.insert("gId", gid);
            p.insert("tid", gid);
            p.insert("fp", fp + QStringLiteral("-g") + gid);
            c.relayAs(me, p);
        }
        for (const QString& uid : *uids) {
            QJsonObject p = base;
            p.insert("type", 0);
            p.insert("tid", uid);
            p.insert("gId", uid);
            p.insert("fp", fp + QStringLiteral("-u") + uid);
            c.relayAs(me, p);
        }
        // The client reads only an enciphered object or list as a payload: the "1" travels in one.
        return RestReply::ok(QVariantMap{{QStringLiteral("result"), QStringLiteral("1")}});
    });
}

}  // namespace devserver
