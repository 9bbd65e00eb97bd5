#include "devserver/SessionEndpoints.h"

#include "devserver/Endpoints.h"
#include "devserver/Store.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <memory>
#include <optional>

namespace devserver {
namespace {

using namespace endpoints;

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS im_conversation_settings (uid INTEGER NOT NULL, gid TEXT NOT NULL,"
    " type INTEGER NOT NULL, pin INTEGER NOT NULL DEFAULT 0, mute INTEGER NOT NULL DEFAULT 0,"
    " read_at INTEGER NOT NULL DEFAULT 0, cleaned_at INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (uid, gid, type));"
    "CREATE TABLE IF NOT EXISTS im_read_all (uid INTEGER PRIMARY KEY, read_at INTEGER NOT NULL)";

// What the test endpoint hands back: the bodies of the requests as they arrived, per user,
// without the token.
struct RequestLog {
    QMutex mutex;
    QHash<qint64, QVariantList> byUser;

    void add(qint64 uid, const QString& path, QVariantMap body) {
        body.remove(QStringLiteral("accessToken"));
        QMutexLocker lock(&mutex);
        QVariantList& list = byUser[uid];
        list << QVariantMap{{"path", path}, {"body", body}};
        if (list.size() > 200) list.removeFirst();
    }
};

// The conversation type of a body: 0, 1 or 2, as a number or as decimal text.
std::optional<qint64> typeOf(const RestRequest& r) {
    return wholeNumber(r.body.value(QStringLiteral("type")), 0, 2);
}

// A flag sent as the text "true" or "false".
std::optional<bool> flagOf(const RestRequest& r, const char* key) {
    const QVariant v = r.body.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    if (v.toString() == u"true") return true;
    if (v.toString() == u"false") return false;
    return std::nullopt;
}

// Whether the conversation id names a conversation of the user: a group the user is in, or a
// one-to-one id ("<a>_<b>" with the user among the two, or the other user's id alone).
bool ownsConversation(Store& store, qint64 me, qint64 type, const QString& gid) {
    if (gid.isEmpty()) return false;
    if (type == 2) return store.groupMembers(gid).contains(me);
    const QStringList parts = gid.split(QLatin1Char('_'));
    if (parts.size() == 1) {
        bool ok = false;
        return parts[0].toLongLong(&ok) > 0 && ok;
    }
    if (parts.size() != 2) return false;
    bool okA = false, okB = false;
    const qint64 a = parts[0].toLongLong(&okA);
    const qint64 b = parts[1].toLongLong(&okB);
    return okA && okB && a > 0 && b > 0 && (a == me || b == me);
}

// The checks every endpoint shares: the body's user is the signed-in user, and, when a
// conversation is named, it is one of the user's. On success the conversation (empty when none).
struct Target {
    QString gid;
    qint64 type = 0;
};
std::optional<RestReply> check(Store& store, const RestRequest& r, bool conversationRequired, Target& out) {
    if (idOf(r.body.value(QStringLiteral("userUid"))) != r.uid) return forbidden(QStringLiteral("not your account"));
    out.gid = text(r, "gId");
    if (out.gid.isEmpty() && !conversationRequired) return std::nullopt;
    const auto type = typeOf(r);
    if (!type) return badRequest(QStringLiteral("bad type"));
    out.type = *type;
    if (!ownsConversation(store, *r.uid, out.type, out.gid)) return forbidden(QStringLiteral("not your conversation"));
    return std::nullopt;
}

bool upsert(Store& store, qint64 uid, const Target& t, const char* column, const QVariant& value) {
    Statement(store, "INSERT OR IGNORE INTO im_conversation_settings (uid, gid, type) VALUES (?, ?, ?)",
              {uid, t.gid, t.type})
        .run();
    // The column comes from the fixed names below, never from the request.
    const QByteArray sql =
        QByteArray("UPDATE im_conversation_settings SET ") + column + " = ? WHERE uid = ? AND gid = ? AND type = ?";
    return Statement(store, sql.constData(), {value, uid, t.gid, t.type}).run();
}

QVariantMap settingsOf(Store& store, qint64 uid) {
    QVariantList rows;
    Statement st(store,
                 "SELECT gid, type, pin, mute, read_at, cleaned_at FROM im_conversation_settings WHERE uid = ?"
                 " ORDER BY gid, type",
                 {uid});
    while (st.next())
        rows << QVariantMap{{"gId", st.text(0)},         {"type", st.integer(1)},    {"pin", st.integer(2) != 0},
                            {"mute", st.integer(3) != 0}, {"readAt", st.integer(4)}, {"cleanedAt", st.integer(5)}};
    Statement all(store, "SELECT read_at FROM im_read_all WHERE uid = ?", {uid});
    return QVariantMap{{"settings", rows}, {"readAllAt", all.next() ? all.integer(0) : 0}};
}

}  // namespace

bool registerSessionEndpoints(RestServer& server) {
    ServerContext& c = server.context();
    Store& store = c.store;
    if (!store.exec(kSchema)) return false;
    auto log = std::make_shared<RequestLog>();
    const bool logging = c.testEndpoints;

    // Wraps a handler with the request log (test runs only).
    auto add = [&server, log, logging](const char* path, RestServer::Handler handler) {
        const QString p = QString::fromLatin1(path);
        server.addEndpoint(p, Access::SignedIn, [p, log, logging, handler](const RestRequest& r) {
            if (logging) log->add(*r.uid, p, r.body);
            return handler(r);
        });
    };

    add("api/msg/setPinInfo", [&store](const RestRequest& r) {
        Target t;
        if (auto fail = check(store, r, true, t)) return *fail;
        const auto pin = flagOf(r, "pin");
        if (!pin) return badRequest(QStringLiteral("bad pin"));
        return upsert(store, *r.uid, t, "pin", *pin ? 1 : 0) ? done() : RestReply::fail(500, store.lastError());
    });

    add("api/msg/setMuteInfo", [&store](const RestRequest& r) {
        Target t;
        if (auto fail = check(store, r, true, t)) return *fail;
        const auto mute = flagOf(r, "mute");
        if (!mute) return badRequest(QStringLiteral("bad mute"));
        return upsert(store, *r.uid, t, "mute", *mute ? 1 : 0) ? done() : RestReply::fail(500, store.lastError());
    });

    add("api/msg/clearUnread", [&store, &c](const RestRequest& r) {
        Target t;
        if (auto fail = check(store, r, false, t)) return *fail;
        const qint64 now = c.now();
        if (!t.gid.isEmpty())
            return upsert(store, *r.uid, t, "read_at", now) ? done() : RestReply::fail(500, store.lastError());
        // Every conversation of the user.
        const bool ok = Statement(store, "INSERT OR REPLACE INTO im_read_all (uid, read_at) VALUES (?, ?)", {*r.uid, now}).run() &&
                        Statement(store, "UPDATE im_conversation_settings SET read_at = ? WHERE uid = ?", {now, *r.uid}).run();
        return ok ? done() : RestReply::fail(500, store.lastError());
    });

    add("api/msg/cleanChatInfo", [&store, &c](const RestRequest& r) {
        Target t;
        if (auto fail = check(store, r, true, t)) return *fail;
        return upsert(store, *r.uid, t, "cleaned_at", c.now()) ? done() : RestReply::fail(500, store.lastError());
    });

    if (c.testEndpoints) {
        // Body: "userUid". The user's stored settings and the requests above as they arrived.
        server.addEndpoint(QStringLiteral("api/dev/conversationSettings"), Access::Public, [&store, log](const RestRequest& r) {
            const auto uid = idOf(r.body.value(QStringLiteral("userUid")));
            if (!uid) return badRequest(QStringLiteral("bad userUid"));
            QVariantMap out = settingsOf(store, *uid);
            QMutexLocker lock(&log->mutex);
            out.insert("requests", log->byUser.value(*uid));
            return RestReply::ok(out);
        });
    }
    return true;
}

}  // namespace devserver
