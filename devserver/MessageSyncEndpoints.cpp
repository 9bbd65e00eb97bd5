#include "devserver/MessageSyncEndpoints.h"

#include "devserver/Endpoints.h"
#include "devserver/Store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <memory>
#include <optional>

namespace devserver {
namespace {

// Offline packets handed out under a sync window ("readTime|currTime") of the user; a repeated
// brief request for the same window gets the same answer.
// Friends who deleted or blocked a user wait in im_friend_gone (window '') until a brief hands
// them out, under that brief's window in the same way.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS im_synced (uid INTEGER NOT NULL, win TEXT NOT NULL, message_id INTEGER NOT NULL,"
    " PRIMARY KEY (uid, win, message_id));"
    "CREATE TABLE IF NOT EXISTS im_friend_gone (uid INTEGER NOT NULL, friend_uid INTEGER NOT NULL, win TEXT NOT NULL,"
    " PRIMARY KEY (uid, friend_uid, win))";

// Offline rows of a user with their messages, without the messages of a group sent before the
// user's current membership began (the user is bound twice: the join and the rows' owner).
#define SYNCED_MESSAGES                                                                                  \
    " FROM im_synced s JOIN im_messages m ON m.id = s.message_id"                                        \
    " LEFT JOIN group_members j ON m.conv = 'g:' || j.gid AND j.uid = ?"                                 \
    " WHERE (j.join_seq IS NULL OR m.route <> '2' OR m.seq > j.join_seq) AND s.uid = ?"

// The stored conversation of a client conversation id, when the user belongs to it.
std::optional<QString> conversationOf(Store& store, qint64 me, qint64 chatType, const QString& gid) {
    if (gid.isEmpty()) return std::nullopt;
    if (chatType == 2) {
        if (!store.groupMembers(gid).contains(me)) return std::nullopt;
        return QStringLiteral("g:") + gid;
    }
    if (chatType != 0) return std::nullopt;
    const QStringList parts = gid.split(QLatin1Char('_'));
    qint64 a = 0, b = 0;
    bool okA = false, okB = true;
    if (parts.size() == 2) {
        a = parts[0].toLongLong(&okA);
        b = parts[1].toLongLong(&okB);
    } else if (parts.size() == 1) {
        a = me;
        okA = true;
        b = parts[0].toLongLong(&okB);
    }
    if (!okA || !okB || a <= 0 || b <= 0 || (a != me && b != me)) return std::nullopt;
    return QStringLiteral("u:%1_%2").arg(std::min(a, b)).arg(std::max(a, b));
}

// The chat type of a body: 0 or 2, as a number or as text.
std::optional<qint64> chatTypeOf(const RestRequest& r) {
    const auto type = wholeNumber(r.body.value("chatType"), 0, 2);
    if (!type || *type == 1) return std::nullopt;
    return type;
}

// The client's id of a stored conversation.
QString clientIdOf(const QString& conv) { return conv.mid(2); }

QVariantMap packetOf(const QString& json) {
    return QJsonDocument::fromJson(json.toUtf8()).object().toVariantMap();
}

QString windowOf(const RestRequest& r) {
    return endpoints::text(r, "readTime") + QLatin1Char('|') + endpoints::text(r, "currTime");
}

RestReply brief(Store& store, const RestRequest& r) {
    const qint64 me = *r.uid;
    const QString win = windowOf(r);
    store.exec("BEGIN");
    Statement(store, "INSERT OR IGNORE INTO im_synced (uid, win, message_id) SELECT uid, ?, message_id FROM im_offline"
                     " WHERE uid = ?",
              {win, me})
        .run();
    Statement(store, "DELETE FROM im_offline WHERE uid = ?", {me}).run();
    Statement(store, "UPDATE OR REPLACE im_friend_gone SET win = ? WHERE uid = ? AND win = ''", {win, me}).run();
    store.exec("COMMIT");

    // Friends gone in this window (and still gone), with their one-to-one conversation.
    QVariantList gone;
    Statement goneRows(store, "SELECT friend_uid FROM im_friend_gone WHERE uid = ? AND win = ? ORDER BY friend_uid",
                       {me, win});
    while (goneRows.next()) {
        const qint64 other = goneRows.integer(0);
        if (store.areFriends(me, other)) continue;
        gone << QVariantMap{{"gId", QStringLiteral("%1_%2").arg(std::min(me, other)).arg(std::max(me, other))},
                            {"friendId", QString::number(other)}};
    }

    QVariantList entries, infoNumber;
    Statement convs(store,
                    "SELECT m.conv, COUNT(*), MAX(m.id), SUM(CASE WHEN m.from_uid = ? THEN 0 ELSE 1 END)"
                    SYNCED_MESSAGES " AND s.win = ? GROUP BY m.conv ORDER BY MAX(m.id)",
                    {me, me, me, win});
    while (convs.next()) {
        const QString conv = convs.text(0);
        const qint64 size = convs.integer(1);
        const qint64 unread = convs.integer(3);
        Statement last(store, "SELECT json, seq, time FROM im_messages WHERE id = ?", {convs.integer(2)});
        if (!last.next()) continue;
        QVariantMap entry = packetOf(last.text(0));
        const qint64 seq = last.integer(1);
        const QString gid = clientIdOf(conv);
        entry.insert("type", conv.startsWith(QLatin1String("g:")) ? 2 : 0);
        entry.insert("gId", gid);
        entry.insert("cleanTime", 0);
        entry.insert("size", size);
        // The user's own settings of the conversation (as set through "api/msg/setPinInfo" and
        // "api/msg/setMuteInfo", where a one-to-one conversation may also be named by the other
        // user's id alone), off when none are kept.
        const QStringList ids = gid.split(QLatin1Char('_'));
        const QString otherId = ids.size() == 2 ? (ids[0] == QString::number(me) ? ids[1] : ids[0]) : gid;
        qint64 pin = 0, mute = 0;
        Statement settings(store,
                           "SELECT pin, mute FROM im_conversation_settings WHERE uid = ? AND type = ? AND gid IN (?, ?)"
                           " ORDER BY gid = ? DESC LIMIT 1",
                           {me, entry.value("type"), gid, otherId, gid});
        if (settings.next()) {
            pin = settings.integer(0);
            mute = settings.integer(1);
        }
        entry.insert("pin", pin);
        entry.insert("mute", mute);
        entry.insert("seq", seq);
        if (!entry.contains("time")) entry.insert("time", last.integer(2));
        entries << entry;
        infoNumber << QVariantMap{{"gId", gid}, {"seq", seq - unread}};
    }
    return RestReply::ok(QVariantMap{{"brief", entries},
                                     {"pageSize", kOfflinePageSize},
                                     {"readTime", endpoints::text(r, "readTime")},
                                     {"currTime", endpoints::text(r, "currTime")},
                                     {"infoNumber", infoNumber},
                                     {"blockOrDeleteFriends", gone}});
}

// Pages run from the newest messages back.
RestReply page(Store& store, const RestRequest& r) {
    const qint64 me = *r.uid;
    const auto chatType = chatTypeOf(r);
    const auto index = wholeNumber(r.body.value("pageIndex"), 1, kMaxWhole);
    const auto size = wholeNumber(r.body.value("pageSize"), 1, 500);
    if (!index || !size) return endpoints::badRequest(QStringLiteral("bad page"));
    const auto conv = conversationOf(store, me, chatType.value_or(0), endpoints::text(r, "gId"));
    if (!chatType || !conv) return endpoints::forbidden(QStringLiteral("not your conversation"));
    const QString win = windowOf(r);
    Statement count(store,
                    "SELECT COUNT(*)" SYNCED_MESSAGES " AND s.win = ? AND m.conv = ?", {me, me, win, *conv});
    const qint64 total = count.next() ? count.integer(0) : 0;
    QVariantList content;
    // A page beyond 64 bits of rows is beyond the end.
    const auto offset = pageOffset(*index, *size);
    if (offset && *offset < total) {
        Statement rows(store,
                       "SELECT m.json" SYNCED_MESSAGES " AND s.win = ? AND m.conv = ? ORDER BY m.id DESC LIMIT ? OFFSET ?",
                       {me, me, win, *conv, *size, *offset});
        while (rows.next()) content.prepend(packetOf(rows.text(0)));
    }
    return RestReply::ok(QVariantMap{{"content", content},
                                     {"last", !offset || *offset >= total - *size ? 1 : 0},
                                     {"total", total},
                                     {"friendReadSeq", 0}});
}

RestReply bySeq(Store& store, const RestRequest& r) {
    const qint64 me = *r.uid;
    const auto chatType = chatTypeOf(r);
    const auto conv = conversationOf(store, me, chatType.value_or(-1), endpoints::text(r, "gId"));
    if (!chatType || !conv) return endpoints::forbidden(QStringLiteral("not your conversation"));
    const QStringList texts = endpoints::text(r, "seqs").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (texts.size() > kMaxSeqsPerQuery) return endpoints::badRequest(QStringLiteral("too many seqs"));
    // A member reads a group's messages from the time they joined.
    qint64 joinSeq = 0;
    if (*chatType == 2) {
        Statement join(store, "SELECT join_seq FROM group_members WHERE gid = ? AND uid = ?", {endpoints::text(r, "gId"), me});
        joinSeq = join.next() ? join.integer(0) : kMaxWhole;
    }
    QVariantList out;
    for (const QString& t : texts) {
        bool ok = false;
        const qint64 seq = t.trimmed().toLongLong(&ok);
        if (!ok) return endpoints::badRequest(QStringLiteral("bad seqs"));
        if (seq <= joinSeq) continue;
        Statement row(store, "SELECT json FROM im_messages WHERE conv = ? AND seq = ? AND route = '2'", {*conv, seq});
        if (row.next()) out << packetOf(row.text(0));
    }
    return RestReply::ok(out);
}

}  // namespace

void recordFriendGone(Store& store, qint64 uid, qint64 friendUid) {
    Statement(store, "INSERT OR IGNORE INTO im_friend_gone (uid, friend_uid, win) VALUES (?, ?, '')",
              {uid, friendUid})
        .run();
}

bool registerMessageSyncEndpoints(RestServer& server) {
    Store& store = server.context().store;
    if (!store.exec(kSchema)) return false;
    // Page requests still to be failed on purpose (tests).
    auto failPages = std::make_shared<int>(0);
    server.addEndpoint(QStringLiteral("api/msg/brief"), Access::SignedIn,
                       [&store](const RestRequest& r) { return brief(store, r); });
    server.addEndpoint(QStringLiteral("api/msg/query"), Access::SignedIn, [&store, failPages](const RestRequest& r) {
        if (*failPages > 0) {
            --*failPages;
            return RestReply::fail(500, QStringLiteral("page failed on purpose"));
        }
        return page(store, r);
    });
    if (server.context().testEndpoints) {
        // Body: "failPages" (the next N page requests fail), "forgetOfflineOf" (a user id whose
        // waiting offline packets are dropped, as if they had gone to a link that died unnoticed).
        server.addEndpoint(QStringLiteral("api/dev/msgSync"), Access::Public, [&store, failPages](const RestRequest& r) {
            if (r.body.contains("failPages")) {
                const auto n = wholeNumber(r.body.value("failPages"), 0, 1000);
                if (!n) return endpoints::badRequest(QStringLiteral("bad failPages"));
                *failPages = int(*n);
            }
            if (const auto uid = endpoints::idOf(r.body.value("forgetOfflineOf")))
                Statement(store, "DELETE FROM im_offline WHERE uid = ?", {*uid}).run();
            return endpoints::done();
        });
    }
    server.addEndpoint(QStringLiteral("api/msg/queryMsgBySeq"), Access::SignedIn,
                       [&store](const RestRequest& r) { return bySeq(store, r); });
    return true;
}

}  // namespace devserver
