/*
 * Keeps wallets, red packets, their takes and the bill rows in SQLite, with amounts as whole
 * cents. create debits the sender and stores the packet, take cuts one share and credits the
 * taker, and refundExpired returns what is left; all three change the balance through move, which
 * writes a bill in the same transaction. The state is in the tables, so open must succeed before
 * the other calls. Time comes in as `now` in milliseconds wherever a rule depends on it, so one
 * caller must use one clock throughout. Pay passwords are stored as salted hashes with a failure
 * count and a lock time.
 */
#include "devserver/RedPacketStore.h"

#include <QCryptographicHash>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace devserver {

namespace {

// The check recomputes with this value and compares the whole stored text, so changing it makes
// the PINs already stored stop matching.
constexpr int kPinIterations = 20000;
const QString kPinScheme = QStringLiteral("pbkdf2-sha256");

// The PIN's MD5 text: from the six digits, or as sent when already 32 lower-case hex characters.
std::optional<QByteArray> pinDigest(const QString& password) {
    // Both accepted forms of one PIN end in the same digest, so a PIN set as six digits can later
    // be checked as its MD5 text, and the other way round.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{6}$"));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    if (digits.match(password).hasMatch())
        return QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5).toHex();
    // Already a digest, so it is not hashed again; upper-case hex fails the pattern and gives
    // nothing.
    if (hex.match(password).hasMatch()) return password.toLatin1();
    return std::nullopt;
}

// Derives 32 bytes with PBKDF2 and returns "scheme$iterations$hex". The salt is not part of the
// text; it has its own column. Empty means the derivation failed, which setPayPassword refuses to
// store.
QString hashOf(const QByteArray& salt, const QByteArray& digest) {
    QByteArray out(32, '\0');
    if (PKCS5_PBKDF2_HMAC(digest.constData(), int(digest.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), kPinIterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return QString();
    return QStringLiteral("%1$%2$%3").arg(kPinScheme).arg(kPinIterations).arg(QString::fromLatin1(out.toHex()));
}

// Table names cannot be bound as parameters, so the name is joined into the SQL; pass literals,
// not request text. Column 1 of each table_info row is the column's name.
bool hasColumn(Store& store, const char* table, const QString& column) {
    const QByteArray sql = QByteArray("PRAGMA table_info(") + table + ")";
    Statement columns(store, sql.constData());
    while (columns.next())
        if (columns.text(1) == column) return true;
    return false;
}

// SQLite's ADD COLUMN has no IF NOT EXISTS, hence the look-up first, which makes repeated starts
// harmless. A NOT NULL declaration needs a non-null default, because existing rows receive it.
bool addColumn(Store& store, const char* table, const char* column, const char* declaration) {
    if (hasColumn(store, table, QLatin1String(column))) return true;
    const QByteArray sql = QByteArray("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + declaration;
    return store.exec(sql.constData());
}

// Formats in the server's local time zone, not UTC.
QString timeText(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

// Can run at each start: existing tables and columns are left as they are. The chain stops at the
// first failure, and the tables come before addColumn, which needs them. The three added columns
// are not in the CREATE statements, so a new database gets them by the same path as an older one.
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
           store_.exec("CREATE TABLE IF NOT EXISTS wallet_bills (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " uid INTEGER NOT NULL, type INTEGER NOT NULL, cents INTEGER NOT NULL,"
                       " balance_after INTEGER NOT NULL, packet INTEGER NOT NULL DEFAULT 0, time INTEGER NOT NULL)") &&
           addColumn(store_, "red_packets", "sent_seq", "INTEGER NOT NULL DEFAULT 0") &&
           addColumn(store_, "wallets", "pin_fails", "INTEGER NOT NULL DEFAULT 0") &&
           addColumn(store_, "wallets", "pin_locked_until", "INTEGER NOT NULL DEFAULT 0");
}

// Works on the digits, without floating point: "12.5" has whole 12 and fraction "5", padded to
// "50", giving 1250. Signs, ".5", "1." and a third decimal give nothing. Twelve whole digits at
// most keep the product well inside 64 bits. Zero is accepted here, so a caller that needs a
// positive amount must check it.
std::optional<qint64> RedPacketStore::centsOf(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,12})(?:\\.([0-9]{1,2}))?$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const qint64 whole = m.captured(1).toLongLong();
    QString frac = m.captured(2);
    while (frac.size() < 2) frac += u'0';
    return whole * 100 + frac.toLongLong();
}

// The sign is written apart because integer division would lose it: -5 gives "-", 0 and 05, so
// "-0.05". Cents are padded to two digits.
QString RedPacketStore::textOf(qint64 cents) {
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3").arg(sign).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

// A user without a wallet row has 0; reading does not create the row.
qint64 RedPacketStore::balance(qint64 uid) {
    Statement st(store_, "SELECT balance FROM wallets WHERE uid = ?", {uid});
    return st.next() ? st.integer(0) : 0;
}

// Overwrites the balance and writes no bill, so the bills no longer add up to the balance
// afterwards. Use move for payments.
bool RedPacketStore::setBalance(qint64 uid, qint64 cents) {
    return Statement(store_, "INSERT INTO wallets (uid, balance) VALUES (?, ?) ON CONFLICT(uid) DO UPDATE SET balance = excluded.balance",
                     {uid, cents})
        .run();
}

// Does not ask for the old PIN; the caller must check that first. The balance 0 applies only to a
// new row, and an existing wallet keeps its money. A new PIN also clears the failure count and any
// lock.
bool RedPacketStore::setPayPassword(qint64 uid, const QString& password) {
    const auto digest = pinDigest(password);
    if (!digest) return false;
    QByteArray salt(16, '\0');
    // A fresh salt from the system generator each time, so equal PINs of two users are stored as
    // different hashes.
    for (char& c : salt) c = char(QRandomGenerator::system()->bounded(256));
    const QString hash = hashOf(salt, *digest);
    if (hash.isEmpty()) return false;
    return Statement(store_,
                     "INSERT INTO wallets (uid, balance, pay_salt, pay_hash) VALUES (?, 0, ?, ?)"
                     " ON CONFLICT(uid) DO UPDATE SET pay_salt = excluded.pay_salt, pay_hash = excluded.pay_hash,"
                     " pin_fails = 0, pin_locked_until = 0",
                     {uid, QString::fromLatin1(salt.toHex()), hash})
        .run();
}

// A wallet row alone does not mean a PIN is set: move creates rows without one when it credits a
// new user.
bool RedPacketStore::hasPayPassword(qint64 uid) {
    Statement st(store_, "SELECT pay_hash FROM wallets WHERE uid = ?", {uid});
    return st.next() && !st.text(0).isEmpty();
}

// Counts failures across calls in the wallet row, so a restart does not reset them. Text that is
// no valid PIN counts as a failed try too.
RedPacketStore::PinCheck RedPacketStore::checkPayPassword(qint64 uid, const QString& password, qint64 now) {
    Statement st(store_, "SELECT pay_salt, pay_hash, pin_fails, pin_locked_until FROM wallets WHERE uid = ?", {uid});
    if (!st.next() || st.text(1).isEmpty()) return PinCheck::NotSet;
    // Tested before the PIN, so even the right one is refused during the lock, and tries made then
    // are not counted.
    if (st.integer(3) > now) return PinCheck::Locked;
    const auto digest = pinDigest(password);
    const bool right = digest && hashOf(QByteArray::fromHex(st.text(0).toLatin1()), *digest) == st.text(1);
    if (right) {
        Statement(store_, "UPDATE wallets SET pin_fails = 0 WHERE uid = ?", {uid}).run();
        return PinCheck::Right;
    }
    // The try that reaches kPinTries sets the lock but still answers Wrong; Locked comes from the
    // next call on. The count goes back to 0 with the lock, so a full set of tries is available
    // once it ends.
    const qint64 fails = st.integer(2) + 1;
    if (fails >= kPinTries)
        Statement(store_, "UPDATE wallets SET pin_fails = 0, pin_locked_until = ? WHERE uid = ?", {now + kPinLockMs, uid}).run();
    else
        Statement(store_, "UPDATE wallets SET pin_fails = ? WHERE uid = ?", {fails, uid}).run();
    return PinCheck::Wrong;
}

// Adds signed cents to the balance and records the bill. Call it inside a transaction and roll
// back on false, since a refused call may already have written a row.
bool RedPacketStore::move(qint64 uid, qint64 cents, int billType, qint64 packet, qint64 now) {
    // An existing balance of 500 with -700 fails the WHERE: the statement still succeeds but
    // changes no row, so the change count is what reveals the refusal.
    const bool moved =
        Statement(store_,
                  "INSERT INTO wallets (uid, balance) VALUES (?, ?) ON CONFLICT(uid) DO UPDATE SET balance = balance + excluded.balance"
                  " WHERE balance + excluded.balance >= 0",
                  {uid, cents})
            .run() &&
        sqlite3_changes(store_.handle()) == 1;
    // The WHERE guards only the update. For a user without a row, -700 is inserted as it is, and
    // this check catches it; the caller's rollback removes the row.
    if (!moved || balance(uid) < 0) return false;
    return Statement(store_,
                     "INSERT INTO wallet_bills (uid, type, cents, balance_after, packet, time) VALUES (?,?,?,?,?,?)",
                     {uid, billType, cents, balance(uid), packet, now})
        .run();
}

// For ledger entries without a packet, stored as packet 0. The caller owns BEGIN and COMMIT. The
// bill is the last row move inserts, so the last row id is the bill's id.
std::optional<qint64> RedPacketStore::moveInTransaction(qint64 uid, qint64 cents, int billType, qint64 now) {
    if (!move(uid, cents, billType, 0, now)) return std::nullopt;
    return sqlite3_last_insert_rowid(store_.handle());
}

QList<RedPacketStore::Bill> RedPacketStore::bills(qint64 uid) {
    QList<Bill> out;
    Statement st(store_, "SELECT id, type, cents, balance_after, packet, time FROM wallet_bills WHERE uid = ? ORDER BY id",
                 {uid});
    while (st.next())
        out.append(Bill{st.integer(0), int(st.integer(1)), st.integer(2), st.integer(3), st.integer(4), st.integer(5)});
    return out;
}

// One page, newest first, with the count and sum taken over all packets the user sent, not just
// this page. pageIndex starts at 1.
RedPacketStore::Records RedPacketStore::sentRecords(qint64 uid, int pageIndex, int pageSize) {
    Records r;
    {
        Statement totals(store_, "SELECT COUNT(*), COALESCE(SUM(money), 0) FROM red_packets WHERE from_uid = ?", {uid});
        if (totals.next()) r = Records{{}, totals.integer(0), totals.integer(1)};
    }
    // The id breaks ties between equal times, so rows keep a fixed order across pages. Page 3 of
    // 10 skips 20 rows; the product is widened to 64 bits first.
    Statement st(store_,
                 "SELECT id FROM red_packets WHERE from_uid = ? ORDER BY created DESC, id DESC LIMIT ? OFFSET ?",
                 {uid, pageSize, qint64(pageIndex - 1) * pageSize});
    QList<qint64> ids;
    while (st.next()) ids.append(st.integer(0));
    for (qint64 id : ids) {
        const auto p = packet(id);
        if (!p) continue;
        r.rows.append(QVariantMap{{"redid", p->id},
                                  {"type", p->type},
                                  {"money", textOf(p->money)},
                                  {"counts", p->count},
                                  {"amountReceived", textOf(p->money - p->left)},
                                  {"createTime", timeText(p->created)}});
    }
    return r;
}

// Pages like sentRecords, but over the user's takes. The sender's nickname is the current one from
// users, and the LEFT JOIN keeps the row with an empty name when that user is gone.
RedPacketStore::Records RedPacketStore::receivedRecords(qint64 uid, int pageIndex, int pageSize) {
    Records r;
    {
        Statement totals(store_, "SELECT COUNT(*), COALESCE(SUM(cents), 0) FROM red_takes WHERE uid = ?", {uid});
        if (totals.next()) r = Records{{}, totals.integer(0), totals.integer(1)};
    }
    Statement st(store_,
                 "SELECT t.packet, t.cents, t.time, p.from_uid, p.type, COALESCE(u.nickname, '') FROM red_takes t"
                 " JOIN red_packets p ON p.id = t.packet LEFT JOIN users u ON u.uid = p.from_uid"
                 " WHERE t.uid = ? ORDER BY t.time DESC, t.packet DESC LIMIT ? OFFSET ?",
                 {uid, pageSize, qint64(pageIndex - 1) * pageSize});
    while (st.next())
        r.rows.append(QVariantMap{{"redid", st.integer(0)},
                                  {"amountReceived", textOf(st.integer(1))},
                                  {"createTime", timeText(st.integer(2))},
                                  {"fromId", QString::number(st.integer(3))},
                                  {"type", st.integer(4)},
                                  {"fromNickname", st.text(5)}});
    return r;
}

// Debit, packet and member list succeed or fail together. Any failed step gives nothing, not only
// a short balance. Type, count and amount are not checked here; the caller must ensure at least
// one cent per share, which the split in take relies on.
std::optional<qint64> RedPacketStore::create(qint64 fromUid, const QString& toId, int type, int count, qint64 money,
                                             const QString& description, qint64 now) {
    // One above the highest stored id, and never below kFirstPacketId.
    qint64 id = kFirstPacketId;
    {
        Statement last(store_, "SELECT MAX(id) FROM red_packets");
        if (last.next() && last.integer(0) >= kFirstPacketId) id = last.integer(0) + 1;
    }
    store_.exec("BEGIN");
    // The debit goes first, so a balance that is too low skips the inserts. The packet then starts
    // with everything left, and a group packet notes the group's current sequence number so that
    // passwordSent can ignore earlier messages.
    bool ok = move(fromUid, -money, kBillRedSent, id, now);
    ok = ok && Statement(store_,
                         "INSERT INTO red_packets (id, from_uid, to_id, type, count, money, left_cents, left_count,"
                         " description, created, sent_seq) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                         {id, fromUid, toId, type, count, money, money, count, description, now,
                          type == 1 ? 0 : store_.groupSeq(toId)})
                   .run();
    // Fixes who belonged to the group at this moment; people who join later are not in the list.
    if (type != 1)
        ok = ok && Statement(store_, "INSERT INTO red_packet_members (packet, uid) SELECT ?, uid FROM group_members WHERE gid = ?",
                             {id, toId})
                       .run();
    store_.exec(ok ? "COMMIT" : "ROLLBACK");
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Fields are read by position, so the order of the SELECT list and the indexes below must change
// together.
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

// Tells only about the time of sending; whether the user is still a member is for the caller to
// check.
bool RedPacketStore::wasMemberWhenSent(const Packet& p, qint64 uid) {
    {
        Statement recorded(store_,
                           "SELECT EXISTS (SELECT 1 FROM red_packet_members WHERE packet = ?),"
                           " EXISTS (SELECT 1 FROM red_packet_members WHERE packet = ? AND uid = ?)",
                           {p.id, p.id, uid});
        // Once a packet has any recorded members, that list decides alone. Without one, the time
        // of joining is compared with the time of sending.
        if (recorded.next() && recorded.integer(0)) return recorded.integer(1) != 0;
    }
    Statement joined(store_, "SELECT joined FROM group_members WHERE gid = ? AND uid = ?", {p.toId, uid});
    return joined.next() && joined.integer(0) <= p.created;
}

// The packet's description is its password. It is compared exactly after trimming both sides, and
// a blank one never matches, so such a packet cannot be opened by text.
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

// Gives the cents taken, or nothing when the user has not taken, so test for presence rather than
// for the amount.
std::optional<qint64> RedPacketStore::takenBy(qint64 id, qint64 uid) {
    Statement st(store_, "SELECT cents FROM red_takes WHERE packet = ? AND uid = ?", {id, uid});
    return st.next() ? std::optional<qint64>(st.integer(0)) : std::nullopt;
}

// Computes a share from a snapshot of the packet, then applies it only if the packet has not
// changed meanwhile. Nothing is returned for each kind of refusal; a caller that needs the reason
// reads the packet again.
std::optional<qint64> RedPacketStore::take(qint64 id, qint64 uid, const QString& nickname, qint64 now) {
    const auto p = packet(id);
    if (!p || p->leftCount <= 0 || status(*p, now) != 0 || takenBy(id, uid)) return std::nullopt;
    qint64 share = 0;
    // The last taker gets all that remains, which makes the shares sum exactly to the total,
    // rounding included.
    if (p->leftCount == 1) {
        share = p->left;
    } else if (p->type == 2 || p->type == 4) {
        // At least one cent for each share still to come; at most twice the average.
        const qint64 most = std::min(p->left - (p->leftCount - 1), 2 * p->left / p->leftCount);
        // bounded excludes its limit, so the share lies in 1 to most. With 1000 cents and 4 shares
        // left, most is min(997, 500) = 500. With 5 cents and 4 shares it is 2, which leaves at
        // least 3 cents for the other three.
        share = most <= 1 ? 1 : 1 + qint64(QRandomGenerator::global()->bounded(quint64(most)));
    } else {
        // Rounded down: 1000 cents for 3 gives 333, 333 and, by the last-share case, 334.
        share = p->money / p->count;
    }
    // The update below also requires the left_count read earlier. If another take came between, no
    // row changes and the stale share is dropped.
    store_.exec("BEGIN");
    // Refused once the packet is refunded or past its lifetime, whatever was read above.
    bool ok = Statement(store_,
                        "UPDATE red_packets SET left_cents = left_cents - ?, left_count = left_count - 1"
                        " WHERE id = ? AND left_count = ? AND left_cents >= ? AND refunded = 0 AND created + ? >= ?",
                        {share, id, p->leftCount, share, kLifetimeMs, now})
                  .run() &&
              sqlite3_changes(store_.handle()) == 1;
    // The primary key on packet and user makes a second take by the same user fail here, and the
    // rollback restores the packet's amounts.
    ok = ok && Statement(store_, "INSERT INTO red_takes (packet, uid, nickname, cents, time) VALUES (?,?,?,?,?)",
                         {id, uid, nickname, share, now})
                   .run();
    ok = ok && move(uid, share, kBillRedReceived, id, now);
    store_.exec(ok ? "COMMIT" : "ROLLBACK");
    return ok ? std::optional<qint64>(share) : std::nullopt;
}

// Returns the unclaimed rest of expired packets to their senders. Nothing here runs by itself:
// refunds happen when a caller asks.
void RedPacketStore::refundExpired(qint64 now) {
    QList<qint64> due;
    {
        Statement st(store_, "SELECT id FROM red_packets WHERE refunded = 0 AND left_count > 0 AND created + ? < ?",
                     {kLifetimeMs, now});
        while (st.next()) due.append(st.integer(0));
    }
    // One transaction per packet, so a failed refund is rolled back alone and stays due for the
    // next call.
    for (qint64 id : due) {
        store_.exec("BEGIN");
        // The mark, the amount and the credit in one transaction: a second refund finds the mark.
        bool ok = Statement(store_,
                            "UPDATE red_packets SET refunded = 1 WHERE id = ? AND refunded = 0 AND left_count > 0"
                            " AND created + ? < ?",
                            {id, kLifetimeMs, now})
                      .run() &&
                  sqlite3_changes(store_.handle()) == 1;
        const auto p = ok ? packet(id) : std::nullopt;
        // left_cents is not cleared, so money minus left still tells how much was taken after the
        // refund.
        ok = ok && p && (p->left == 0 || move(p->fromUid, p->left, kBillRedRefund, id, now));
        store_.exec(ok ? "COMMIT" : "ROLLBACK");
    }
}

// Taken up wins over expired, so a fully taken packet stays 1 however old it is. At exactly
// kLifetimeMs the packet is still open; take and refundExpired use the same boundary, so it is
// never both takeable and due for refund.
int RedPacketStore::status(const Packet& p, qint64 now) {
    if (p.leftCount <= 0) return 1;
    if (now - p.created > kLifetimeMs) return 2;
    return 0;
}

// Lists takes in order of time, with the nicknames stored when they were taken.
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
        // Only the first row with the highest amount is marked: for 300, 500, 500 it is the
        // earlier 500.
        const bool isMax = !bestGiven && st.integer(2) == best;
        bestGiven = bestGiven || isMax;
        out.append(QVariantMap{
            {"toId", QString::number(st.integer(0))},
            {"toNickname", st.text(1)},
            {"isMax", isMax},
            {"createTime", timeText(st.integer(3))},
            {"amountReceived", textOf(st.integer(2))},
        });
    }
    return out;
}

}  // namespace devserver
