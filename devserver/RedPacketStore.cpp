#include "devserver/RedPacketStore.h"

#include <QCryptographicHash>
#include <sqlite3.h>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace devserver {

namespace {

QString hashOf(const QString& salt, const QString& password) {
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + u':' + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool hasSentSeq(Store& store) {
    Statement columns(store, "PRAGMA table_info(red_packets)");
    while (columns.next())
        if (columns.text(1) == QLatin1String("sent_seq")) return true;
    return false;
}

}  // namespace

bool RedPacketStore::open() {
    return store_.exec("CREATE TABLE IF NOT EXISTS wallets (uid INTEGER PRIMARY KEY, balance INTEGER NOT NULL DEFAULT 0,"
                       " pay_salt TEXT, pay_hash TEXT)") &&
           store_.exec("CREATE TABLE IF NOT EXISTS red_packets (id INTEGER PRIMARY KEY, from_uid INTEGER NOT NULL,"
                       " to_id TEXT NOT NULL, type INTEGER NOT NULL, count INTEGER NOT NULL, money INTEGER NOT NULL,"
                       " left_cents INTEGER NOT NULL, left_count INTEGER NOT NULL, description TEXT,"
                       " created INTEGER NOT NULL, refunded INTEGER NOT NULL DEFAULT 0)") &&
           store_.exec("CREATE TABLE IF NOT EXISTS red_takes (packet INTEGER NOT NULL, uid INTEGER NOT NULL,"
                       " nickname TEXT, cents INTEGER NOT NULL, time INTEGER NOT NULL, PRIMARY KEY (packet, uid))") &&
           store_.exec("CREATE TABLE IF NOT EXISTS red_packet_members (packet INTEGER NOT NULL, uid INTEGER NOT NULL,"
                       " PRIMARY KEY (packet, uid))") &&
           (hasSentSeq(store_) || store_.exec("ALTER TABLE red_packets ADD COLUMN sent_seq INTEGER NOT NULL DEFAULT 0"));
}

std::optional<qint64> RedPacketStore::centsOf(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,12})(?:\\.([0-9]{1,2}))?$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const qint64 whole = m.captured(1).toLongLong();
    QString frac = m.captured(2);
    while (frac.size() < 2) frac += u'0';
    return whole * 100 + frac.toLongLong();
}

QString RedPacketStore::textOf(qint64 cents) {
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3").arg(sign).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

qint64 RedPacketStore::balance(qint64 uid) {
    Statement st(store_, "SELECT balance FROM wallets WHERE uid = ?", {uid});
    return st.next() ? st.integer(0) : 0;
}

bool RedPacketStore::setBalance(qint64 uid, qint64 cents) {
    return Statement(store_, "INSERT INTO wallets (uid, balance) VALUES (?, ?) ON CONFLICT(uid) DO UPDATE SET balance = excluded.balance",
                     {uid, cents})
        .run();
}

bool RedPacketStore::setPayPassword(qint64 uid, const QString& password) {
    const QString salt = QString::number(QRandomGenerator::system()->generate64(), 16);
    return Statement(store_,
                     "INSERT INTO wallets (uid, balance, pay_salt, pay_hash) VALUES (?, 0, ?, ?)"
                     " ON CONFLICT(uid) DO UPDATE SET pay_salt = excluded.pay_salt, pay_hash = excluded.pay_hash",
                     {uid, salt, hashOf(salt, password)})
        .run();
}

bool RedPacketStore::hasPayPassword(qint64 uid) {
    Statement st(store_, "SELECT pay_hash FROM wallets WHERE uid = ?", {uid});
    return st.next() && !st.text(0).isEmpty();
}

bool RedPacketStore::checkPayPassword(qint64 uid, const QString& password) {
    Statement st(store_, "SELECT pay_salt, pay_hash FROM wallets WHERE uid = ?", {uid});
    if (!st.next() || st.text(1).isEmpty()) return false;
    return hashOf(st.text(0), password) == st.text(1);
}

std::optional<qint64> RedPacketStore::create(qint64 fromUid, const QString& toId, int type, int count, qint64 money,
                                             const QString& description, qint64 now) {
    qint64 id = kFirstPacketId;
    {
        Statement last(store_, "SELECT MAX(id) FROM red_packets");
        if (last.next() && last.integer(0) >= kFirstPacketId) id = last.integer(0) + 1;
    }
    store_.exec("BEGIN");
    Statement debit(store_, "UPDATE wallets SET balance = balance - ? WHERE uid = ? AND balance >= ?", {money, fromUid, money});
    bool ok = debit.run() && sqlite3_changes(store_.handle()) == 1;
    ok = ok && Statement(store_,
                         "INSERT INTO red_packets (id, from_uid, to_id, type, count, money, left_cents, left_count,"
                         " description, created, sent_seq) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                         {id, fromUid, toId, type, count, money, money, count, description, now,
                          type == 1 ? 0 : store_.groupSeq(toId)})
                   .run();
    if (type != 1)
        ok = ok && Statement(store_, "INSERT INTO red_packet_members (packet, uid) SELECT ?, uid FROM group_members WHERE gid = ?",
                             {id, toId})
                       .run();
    store_.exec(ok ? "COMMIT" : "ROLLBACK");
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

std::optional<RedPacketStore::Packet> RedPacketStore::packet(qint64 id) {
    Statement st(store_,
                 "SELECT id, from_uid, to_id, type, count, money, left_cents, left_count, description, created, refunded,"
                 " sent_seq FROM red_packets WHERE id = ?",
                 {id});
    if (!st.next()) return std::nullopt;
    Packet p;
    p.id = st.integer(0);
    p.fromUid = st.integer(1);
    p.toId = st.text(2);
    p.type = int(st.integer(3));
    p.count = int(st.integer(4));
    p.money = st.integer(5);
    p.left = st.integer(6);
    p.leftCount = int(st.integer(7));
    p.description = st.text(8);
    p.created = st.integer(9);
    p.refunded = st.integer(10) != 0;
    p.sentSeq = st.integer(11);
    return p;
}

bool RedPacketStore::wasMemberWhenSent(const Packet& p, qint64 uid) {
    {
        Statement recorded(store_,
                           "SELECT EXISTS (SELECT 1 FROM red_packet_members WHERE packet = ?),"
                           " EXISTS (SELECT 1 FROM red_packet_members WHERE packet = ? AND uid = ?)",
                           {p.id, p.id, uid});
        if (recorded.next() && recorded.integer(0)) return recorded.integer(1) != 0;
    }
    Statement joined(store_, "SELECT joined FROM group_members WHERE gid = ? AND uid = ?", {p.toId, uid});
    return joined.next() && joined.integer(0) <= p.created;
}

bool RedPacketStore::passwordSent(const Packet& p, qint64 uid) {
    const QString password = p.description.trimmed();
    if (password.isEmpty()) return false;
    Statement texts(store_,
                    "SELECT json_extract(json, '$.txt') FROM im_messages WHERE conv = ? AND seq > ? AND from_uid = ?"
                    " AND route = '2' AND json_extract(json, '$.msgType') = 5",
                    {QStringLiteral("g:") + p.toId, p.sentSeq, uid});
    while (texts.next())
        if (texts.text(0).trimmed() == password) return true;
    return false;
}

std::optional<qint64> RedPacketStore::takenBy(qint64 id, qint64 uid) {
    Statement st(store_, "SELECT cents FROM red_takes WHERE packet = ? AND uid = ?", {id, uid});
    return st.next() ? std::optional<qint64>(st.integer(0)) : std::nullopt;
}

std::optional<qint64> RedPacketStore::take(qint64 id, qint64 uid, const QString& nickname, qint64 now) {
    const auto p = packet(id);
    if (!p || p->leftCount <= 0 || status(*p, now) != 0 || takenBy(id, uid)) return std::nullopt;
    qint64 share = 0;
    if (p->leftCount == 1) {
        share = p->left;
    } else if (p->type == 2 || p->type == 4) {
        // At least one cent for each share still to come; at most twice the average.
        const qint64 most = std::min(p->left - (p->leftCount - 1), 2 * p->left / p->leftCount);
        share = most <= 1 ? 1 : 1 + qint64(QRandomGenerator::global()->bounded(quint64(most)));
    } else {
        share = p->money / p->count;
    }
    store_.exec("BEGIN");
    bool ok = Statement(store_,
                        "UPDATE red_packets SET left_cents = left_cents - ?, left_count = left_count - 1"
                        " WHERE id = ? AND left_count = ? AND left_cents >= ?",
                        {share, id, p->leftCount, share})
                  .run() &&
              sqlite3_changes(store_.handle()) == 1;
    ok = ok && Statement(store_, "INSERT INTO red_takes (packet, uid, nickname, cents, time) VALUES (?,?,?,?,?)",
                         {id, uid, nickname, share, now})
                   .run();
    ok = ok && Statement(store_,
                         "INSERT INTO wallets (uid, balance) VALUES (?, ?) ON CONFLICT(uid) DO UPDATE SET balance = balance + excluded.balance",
                         {uid, share})
                   .run();
    store_.exec(ok ? "COMMIT" : "ROLLBACK");
    return ok ? std::optional<qint64>(share) : std::nullopt;
}

void RedPacketStore::refundExpired(qint64 now) {
    QList<QPair<qint64, QPair<qint64, qint64>>> due;
    {
        Statement st(store_, "SELECT id, from_uid, left_cents FROM red_packets WHERE refunded = 0 AND left_count > 0 AND created + ? < ?",
                     {kLifetimeMs, now});
        while (st.next()) due.append({st.integer(0), {st.integer(1), st.integer(2)}});
    }
    for (const auto& [id, who] : due) {
        store_.exec("BEGIN");
        const bool ok =
            Statement(store_, "UPDATE red_packets SET refunded = 1 WHERE id = ? AND refunded = 0", {id}).run() &&
            sqlite3_changes(store_.handle()) == 1 &&
            Statement(store_,
                      "INSERT INTO wallets (uid, balance) VALUES (?, ?) ON CONFLICT(uid) DO UPDATE SET balance = balance + excluded.balance",
                      {who.first, who.second})
                .run();
        store_.exec(ok ? "COMMIT" : "ROLLBACK");
    }
}

int RedPacketStore::status(const Packet& p, qint64 now) {
    if (p.leftCount <= 0) return 1;
    if (now - p.created > kLifetimeMs) return 2;
    return 0;
}

QVariantList RedPacketStore::receiveds(qint64 id) {
    QVariantList out;
    qint64 best = -1;
    {
        Statement max(store_, "SELECT MAX(cents) FROM red_takes WHERE packet = ?", {id});
        if (max.next()) best = max.integer(0);
    }
    bool bestGiven = false;
    Statement st(store_, "SELECT uid, nickname, cents, time FROM red_takes WHERE packet = ? ORDER BY time, uid", {id});
    while (st.next()) {
        const bool isMax = !bestGiven && st.integer(2) == best;
        bestGiven = bestGiven || isMax;
        out.append(QVariantMap{
            {"toId", QString::number(st.integer(0))},
            {"toNickname", st.text(1)},
            {"isMax", isMax},
            {"createTime", QDateTime::fromMSecsSinceEpoch(st.integer(3)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
            {"amountReceived", textOf(st.integer(2))},
        });
    }
    return out;
}

}  // namespace devserver
