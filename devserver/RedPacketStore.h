#pragma once
// Wallets and red packets of the local server, in whole cents: each user's balance and pay
// password (a salted PBKDF2 hash of the PIN's MD5 text, so one record checks both wire forms:
// the six digits and their 32 hex characters), the packets with what is left of them, one row per
// take, and one bill row per money movement with the balance after it, written in the movement's
// transaction. Amounts travel as "." decimal text with two digits. Packet ids start above 2^53, so
// that every client path must carry them as 64-bit integers.

#include "devserver/Store.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace devserver {

class RedPacketStore {
public:
    explicit RedPacketStore(Store& store) : store_(store) {}

    static constexpr qint64 kFirstPacketId = 9007199254740993LL;  // 2^53 + 1
    static constexpr qint64 kLifetimeMs = 24LL * 3600 * 1000;

    bool open();

    // "12.30" -> 1230; nothing for anything but digits with at most two decimals after a ".".
    static std::optional<qint64> centsOf(const QString& text);
    static QString textOf(qint64 cents);

    qint64 balance(qint64 uid);
    bool setBalance(qint64 uid, qint64 cents);
    // The PIN as six digits or as their lower-case MD5 hex; false for any other form.
    bool setPayPassword(qint64 uid, const QString& password);
    bool hasPayPassword(qint64 uid);

    // A pay action's PIN check. Five wrong tries in a row lock every pay action for 15 minutes;
    // a right one clears the count.
    enum class PinCheck { Right, Wrong, Locked, NotSet };
    static constexpr int kPinTries = 5;
    static constexpr qint64 kPinLockMs = 15LL * 60 * 1000;
    PinCheck checkPayPassword(qint64 uid, const QString& password, qint64 now);

    // Bill kinds (the wallet's bill list reads these rows).
    enum BillType {
        kBillRecharge = 10,
        kBillRedSent = 20,
        kBillRedReceived = 23,
        kBillRedRefund = 24,
        kBillWithdraw = 25,
    };
    struct Bill {
        qint64 id = 0;
        int type = 0;
        qint64 cents = 0;         // signed: money out is negative
        qint64 balanceAfter = 0;
        qint64 packet = 0;
        qint64 time = 0;
    };
    QList<Bill> bills(qint64 uid);
    // A movement other than a red packet (a top-up, a withdrawal): the balance and its bill row,
    // inside the caller's transaction (BEGIN ... COMMIT); the bill's id, nothing when the balance
    // would fall below zero.
    std::optional<qint64> moveInTransaction(qint64 uid, qint64 cents, int billType, qint64 now);

    // Red-packet records, newest first, one page (the first is 1) and the totals over all pages.
    struct Records {
        QVariantList rows;
        qint64 count = 0;
        qint64 cents = 0;
    };
    Records sentRecords(qint64 uid, int pageIndex, int pageSize);
    Records receivedRecords(qint64 uid, int pageIndex, int pageSize);

    struct Packet {
        qint64 id = 0;
        qint64 fromUid = 0;
        QString toId;  // the friend's user id (type 1) or the group id
        int type = 0;
        int count = 0;
        qint64 money = 0;      // total, cents
        qint64 left = 0;       // cents not yet taken
        int leftCount = 0;
        QString description;
        qint64 created = 0;
        bool refunded = false;
        qint64 sentSeq = 0;  // the group conversation's last number when it was sent
    };
    // Debits the sender and stores the packet, in one transaction; nothing when the balance is short.
    // A group packet keeps who was a member when it was sent.
    std::optional<qint64> create(qint64 fromUid, const QString& toId, int type, int count, qint64 money,
                                 const QString& description, qint64 now);
    std::optional<Packet> packet(qint64 id);
    std::optional<qint64> takenBy(qint64 id, qint64 uid);  // the user's cents, when taken
    // Takes one share for the user (lucky and password packets at random, ordinary packets in equal
    // shares, the last share whatever is left), credits it, in one transaction.
    std::optional<qint64> take(qint64 id, qint64 uid, const QString& nickname, qint64 now);
    // Whether the user was a member of the packet's group when it was sent. Packets kept before
    // the members were recorded fall back to the time the user joined.
    bool wasMemberWhenSent(const Packet& p, qint64 uid);
    // Whether the user has sent the password packet's password (its description, spaces around it
    // aside) as a text in the packet's group after the packet.
    bool passwordSent(const Packet& p, qint64 uid);
    // Gives expired packets' remainders back to their senders (once each, with a bill row; a take
    // racing the refund either lands before it or is refused).
    void refundExpired(qint64 now);

    // 0 waiting, 1 all taken, 2 expired.
    static int status(const Packet& p, qint64 now);
    QVariantList receiveds(qint64 id);

private:
    // Adds cents (negative: takes) to the balance and writes the bill row, inside the caller's
    // transaction; false when the balance would fall below zero.
    bool move(qint64 uid, qint64 cents, int billType, qint64 packet, qint64 now);

    Store& store_;
};

}  // namespace devserver
