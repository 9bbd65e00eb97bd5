#pragma once
// The wallet. Implemented once over the signed-in account; tests use the recording fake in
// tests/support. Amounts are whole cents; pay passwords pass through as given and are never kept.

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Account;

// A red packet to pay: type 1 one-to-one, 2 lucky, 3 group ordinary (the total is the share
// times the count), 4 password packet.
struct RedPackOrder {
    QString toId;
    int type = 1;
    qint64 totalCents = 0;
    int count = 1;
    QString description;
};

// What the server gave back for a paid packet.
struct PaidRedPack {
    qint64 redId = 0;
    qint64 type = 0;
    QString description;
};

// One row of the red-packet records: received (the sender's name and the share) or sent (the
// type and the total).
struct RedPackRecord {
    qint64 redId = 0;
    int type = 0;
    QString fromNickname;  // received only; empty when the server gave none
    bool hasFromNickname = false;
    qint64 cents = 0;
    QString createTime;
};

class WalletService {
public:
    virtual ~WalletService() = default;

    // The app config's wallet switch "ob" (switchOf); the wallet entry shows at 1.
    virtual int walletSwitch() const = 0;

    // Whether the signed-in user has a pay password (the record's marker).
    virtual bool hasPayPassword() const { return false; }
    // The greeting a packet carries when the user typed none (the app config's).
    virtual QString defaultGreeting() const { return QString(); }

    // Sets the pay password (oldPin empty while none is set) or changes it. On success the
    // signed-in record is marked and archived before done(true), whether or not a screen waits.
    virtual void updatePayPassword(const QString& oldPin, const QString& newPin, std::function<void(bool ok)> done) {
        (void)oldPin, (void)newPin;
        if (done) done(false);
    }
    // Pays a red packet; nothing on failure (the REST layer has shown why).
    virtual void sendRedPack(const RedPackOrder& order, const QString& pin,
                             std::function<void(const std::optional<PaidRedPack>&)> done) {
        (void)order, (void)pin;
        if (done) done(std::nullopt);
    }
    // One page (from 1, ten rows) of the received or sent records; nothing on failure.
    virtual void redPackRecords(bool received, int pageIndex,
                                std::function<void(const std::optional<QList<RedPackRecord>>&)> done) {
        (void)received, (void)pageIndex;
        if (done) done(std::nullopt);
    }

    static constexpr int kRecordPageSize = 10;

    // The number an "ob" text starts with (clamped to int); 0 for an empty text or one that does
    // not start with a number.
    static int switchOf(const QString& ob);

    static std::shared_ptr<WalletService> overAccount(const std::shared_ptr<Account>& account);
};
