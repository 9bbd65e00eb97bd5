#pragma once
// Wallets and red packets of the local server, in whole cents: each user's balance and salted
// pay-password hash, the packets with what is left of them, and one row per take. Amounts travel
// as "." decimal text with two digits. Packet ids start above 2^53, so that every client path
// must carry them as 64-bit integers.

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
    bool setPayPassword(qint64 uid, const QString& password);
    bool hasPayPassword(qint64 uid);
    bool checkPayPassword(qint64 uid, const QString& password);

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
    // Gives expired packets' remainders back to their senders (once).
    void refundExpired(qint64 now);

    // 0 waiting, 1 all taken, 2 expired.
    static int status(const Packet& p, qint64 now);
    QVariantList receiveds(qint64 id);

private:
    Store& store_;
};

}  // namespace devserver
