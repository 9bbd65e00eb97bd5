/*
 * Keeps bank cards, withdrawals and top-ups in three SQLite tables and ties the last two to bills
 * of the red-packet ledger. The tables must be created by open() before anything else is called. A
 * card is found by its full number or its masked text, which works because add() refuses a second
 * card with the same masked text for one user. Withdrawals and paid top-ups move the ledger
 * balance and write their own row in one transaction, so neither stays without the other. The bill
 * id stored in the row later leads from a bill to its details.
 */
#include "devserver/BankCardStore.h"

#include <QDateTime>
#include <sqlite3.h>
#include <QRegularExpression>

namespace devserver {

namespace {

QString timeText(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Joins the prefix, fourteen digits of local time and the row id padded to six digits, so id 7
// ends in "000007". Six is a minimum: a longer id is written in full. The id keeps numbers made in
// the same second apart.
QString tradeNo(const char* prefix, qint64 id, qint64 now) {
    return QString::fromLatin1(prefix) + QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0'));
}

}  // namespace

// Existing tables are left as they are, so changing a column here does not alter a database that
// already has the table. The chain stops at the first failure.
bool BankCardStore::open() {
    return store_.exec("CREATE TABLE IF NOT EXISTS bank_cards (uid INTEGER NOT NULL, number TEXT NOT NULL,"
                       " bank_code TEXT, bank_name TEXT, avatar TEXT, user_name TEXT, added INTEGER NOT NULL,"
                       " PRIMARY KEY (uid, number))") &&
           store_.exec("CREATE TABLE IF NOT EXISTS withdrawals (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " uid INTEGER NOT NULL, bill INTEGER NOT NULL, trade_no TEXT, cents INTEGER NOT NULL,"
                       " fee INTEGER NOT NULL, number TEXT, bank_name TEXT, user_name TEXT, status TEXT,"
                       " time INTEGER NOT NULL)") &&
           store_.exec("CREATE TABLE IF NOT EXISTS recharges (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " uid INTEGER NOT NULL, bill INTEGER NOT NULL DEFAULT 0, trade_no TEXT, cents INTEGER NOT NULL,"
                       " paid INTEGER NOT NULL, time INTEGER NOT NULL)");
}

bool BankCardStore::validNumber(const QString& number) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{12,19}$"));
    // Also keeps out the empty text, whose sum of 0 would pass the test at the end.
    if (!digits.match(number).hasMatch()) return false;
    int sum = 0;
    // The Luhn check, counted from the right: every second digit is doubled, and 9 is taken off a
    // result above 9. For 622588000001 the digits add 1, five zeros, 8, 7 (16 - 9), 5, 4, 2 and 3
    // (12 - 9), which makes 30, so the number is valid.
    for (int i = 0; i < number.size(); ++i) {
        int d = number.at(number.size() - 1 - i).digitValue();
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9) d -= 9;
        }
        sum += d;
    }
    return sum % 10 == 0;
}

// Compares the first six digits with a short fixed table and gives a null string for other
// numbers. It does not check the number itself.
QString BankCardStore::bankOf(const QString& number) {
    static const struct {
        const char* prefix;
        const char* bank;
    } kBins[] = {
        {"622588", "CMB"},  {"621483", "CMB"}, {"622202", "ICBC"}, {"621226", "ICBC"}, {"621700", "CCB"},
        {"436742", "CCB"},  {"622848", "ABC"}, {"621661", "BOC"},  {"456351", "BOC"},  {"622262", "COMM"},
        {"621799", "PSBC"},
    };
    for (const auto& b : kBins)
        if (number.startsWith(QLatin1String(b.prefix))) return QString::fromLatin1(b.bank);
    return QString();
}

// Keeps the length, so 622588000001 becomes eight stars and "0001". Cards with the same last four
// digits but different lengths therefore stay distinct.
QString BankCardStore::masked(const QString& number) {
    if (number.size() <= 4) return number;
    return QString(number.size() - 4, QLatin1Char('*')) + number.right(4);
}

// The bound values follow the column list by position. The primary key on uid and number also
// stops the same number from being stored twice for one user.
BankCardStore::Added BankCardStore::add(qint64 uid, const Card& card, qint64 now) {
    if (!validNumber(card.number)) return Added::Invalid;
    // A second card with the same listed text could not be named apart.
    for (const Card& mine : cards(uid))
        if (masked(mine.number) == masked(card.number)) return Added::Duplicate;
    return Statement(store_,
                     "INSERT INTO bank_cards (uid, number, bank_code, bank_name, avatar, user_name, added)"
                     " VALUES (?,?,?,?,?,?,?)",
                     {uid, card.number, card.bankCode, card.bankName, card.avatar, card.userName, now})
                   .run()
               ? Added::Ok
               : Added::Duplicate;
}

// The selected columns must stay in the order of Card's fields. The rowid settles the order of
// cards added in the same millisecond.
QList<BankCardStore::Card> BankCardStore::cards(qint64 uid) {
    QList<Card> out;
    Statement st(store_,
                 "SELECT number, bank_code, bank_name, avatar, user_name FROM bank_cards WHERE uid = ? ORDER BY added, rowid",
                 {uid});
    while (st.next()) out.append(Card{st.text(0), st.text(1), st.text(2), st.text(3), st.text(4)});
    return out;
}

// The result is a copy taken from this user's cards alone, so a number bound by someone else is
// not found.
std::optional<BankCardStore::Card> BankCardStore::card(qint64 uid, const QString& named) {
    if (named.isEmpty()) return std::nullopt;
    for (const Card& c : cards(uid))
        if (c.number == named || masked(c.number) == named) return c;
    return std::nullopt;
}

bool BankCardStore::remove(qint64 uid, const QString& named) {
    const auto c = card(uid, named);
    return c && Statement(store_, "DELETE FROM bank_cards WHERE uid = ? AND number = ?", {uid, c->number}).run();
}

// Debits the full amount, fee included, and gives the id of the withdrawal row. The card's details
// are copied into that row, so the record stays readable after the card is removed. The caller
// checks PIN and minimum amount beforehand.
std::optional<qint64> BankCardStore::withdraw(qint64 uid, const Card& card, qint64 cents, qint64 now) {
    store_.exec("BEGIN");
    const auto bill = wallet_.moveInTransaction(uid, -cents, RedPacketStore::kBillWithdraw, now);
    // If the debit gives no bill, the insert is skipped and *bill is not touched.
    bool ok = bill && Statement(store_,
                                "INSERT INTO withdrawals (uid, bill, cents, fee, number, bank_name, user_name, status, time)"
                                " VALUES (?,?,?,?,?,?,?,'11',?)",
                                {uid, *bill, cents, feeOf(cents), card.number, card.bankName, card.userName, now})
                          .run();
    qint64 id = 0;
    if (ok) {
        // The trade number contains the row id, which exists only after the insert, hence the
        // second statement. The id must be read before another insert on this connection replaces
        // it.
        id = sqlite3_last_insert_rowid(store_.handle());
        ok = Statement(store_, "UPDATE withdrawals SET trade_no = ? WHERE id = ?", {tradeNo("TX", id, now), id}).run();
    }
    store_.exec(ok ? "COMMIT" : "ROLLBACK");
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Does not check whose bill it is, so the caller must take the id from the user's own bills. The
// amount received is worked out from the stored fee: 10000 - 50 = 9950 cents.
std::optional<QVariantMap> BankCardStore::withdrawalOfBill(qint64 billId) {
    Statement st(store_,
                 "SELECT trade_no, cents, fee, number, bank_name, user_name, status, uid FROM withdrawals WHERE bill = ?",
                 {billId});
    if (!st.next()) return std::nullopt;
    return QVariantMap{{"tradeNo", st.text(0)},
                       {"withdrawAmount", RedPacketStore::textOf(st.integer(1))},
                       {"handlingFee", RedPacketStore::textOf(st.integer(2))},
                       {"amountReceived", RedPacketStore::textOf(st.integer(1) - st.integer(2))},
                       {"bankCardNumber", masked(st.text(3))},
                       {"bankName", st.text(4)},
                       {"name", st.text(5)},
                       {"withdrawStatus", st.text(6)}};
}

bool BankCardStore::addRecharge(qint64 uid, qint64 cents, bool paid, qint64 now) {
    store_.exec("BEGIN");
    // Bill 0 marks an unpaid top-up, which is recorded without moving money. A paid one whose
    // ledger move fails leaves this empty, so no row is written and the transaction is rolled
    // back.
    std::optional<qint64> bill = 0;
    if (paid) bill = wallet_.moveInTransaction(uid, cents, RedPacketStore::kBillRecharge, now);
    bool ok = bill && Statement(store_, "INSERT INTO recharges (uid, bill, cents, paid, time) VALUES (?,?,?,?,?)",
                                {uid, *bill, cents, paid ? 1 : 0, now})
                          .run();
    if (ok) {
        const qint64 id = sqlite3_last_insert_rowid(store_.handle());
        ok = Statement(store_, "UPDATE recharges SET trade_no = ? WHERE id = ?", {tradeNo("CZ", id, now), id}).run();
    }
    store_.exec(ok ? "COMMIT" : "ROLLBACK");
    return ok;
}

// Pages count from 1: page 3 with size 10 skips 20 rows. The id breaks ties between equal times,
// so rows keep their place from page to page.
QVariantList BankCardStore::recharges(qint64 uid, int pageIndex, int pageSize) {
    QVariantList out;
    Statement st(store_,
                 "SELECT trade_no, cents, paid, time FROM recharges WHERE uid = ? ORDER BY time DESC, id DESC LIMIT ? OFFSET ?",
                 {uid, pageSize, qint64(pageIndex - 1) * pageSize});
    while (st.next())
        out.append(QVariantMap{{"tradeNo", st.text(0)},
                               {"orderAmount", RedPacketStore::textOf(st.integer(1))},
                               {"status", st.integer(2) ? QStringLiteral("1") : QStringLiteral("0")},
                               {"orderDate", timeText(st.integer(3))},
                               {"payWayName", QStringLiteral("银行卡")},
                               {"payTypeName", QStringLiteral("快捷支付")},
                               {"userUid", QString::number(uid)}});
    return out;
}

std::optional<QVariantMap> BankCardStore::rechargeOfBill(qint64 billId) {
    // Unpaid top-ups share bill 0, so that value must not match. A row found here was paid, which
    // is why the status text can be fixed.
    Statement st(store_, "SELECT trade_no FROM recharges WHERE bill = ? AND bill != 0", {billId});
    if (!st.next()) return std::nullopt;
    return QVariantMap{{"tradeNo", st.text(0)}, {"payTypeName", QStringLiteral("快捷支付")}, {"payStatus", QStringLiteral("支付成功")}};
}

}  // namespace devserver
