#pragma once
// The wallet. Implemented once over the signed-in account; tests use the recording fake in
// tests/support. Amounts are whole cents; pay passwords pass through as given and are never kept.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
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

// A bank card as the server lists it: the number as listed (masked but for its last four).
struct BankCard {
    QString number;
    QString bankName;
    QString avatar;
};
// A card to register: the holder, the number as typed, and what the card check said.
struct NewBankCard {
    QString userName;
    QString number;
    QString bankCode;
    QString bankName;
    QString avatar;
};
// The outside card check's answer: whether the number is a bank card, and its bank code.
struct CardCheck {
    bool validated = false;
    QString bank;
};
// The server's fee for a withdrawal amount, as texts it computed.
struct WithdrawalFee {
    QString amountReceived;
    QString handlingFee;
    QString withdrawRate;
};
struct OrderType {
    QString type;
    QString typeName;
};
// One movement of the account (bills, consumption records, small change).
struct BillRow {
    QVariant id;
    int type = 0;
    QString context;
    QString typeName;
    QString money;
    QString orderTime;
    QVariant amountRefund;
    QVariant accountDynamics;
};
struct RechargeRecord {
    QString orderDate;
    QString orderAmount;
    QString status;
    QString tradeNo;
    QString payWayName;
    QString payTypeName;
    QString userUid;
};
// What the top-up button needs: the app config's switch, page and jump flag, the user id and
// the shared key of the client configuration.
struct TopUpConfig {
    QString ob;
    QString payAddress;
    bool payJump = false;
    QString uid;
    QString key;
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

    // The balance the sign-in stored, and the server's (as it came; nothing on failure).
    virtual QString storedBalance() const { return QString(); }
    virtual void accountBalance(std::function<void(const std::optional<QString>&)> done) {
        if (done) done(std::nullopt);
    }
    virtual TopUpConfig topUpConfig() const { return {}; }
    // Hands an address to the system browser.
    virtual void openInBrowser(const QString& address) { (void)address; }

    // Bank cards: the list, a card check, registering and deleting (by the listed number).
    virtual void bankCards(std::function<void(const std::optional<QList<BankCard>>&)> done) {
        if (done) done(std::nullopt);
    }
    virtual void checkBankCard(const QString& number, std::function<void(const std::optional<CardCheck>&)> done) {
        (void)number;
        if (done) done(std::nullopt);
    }
    // The base address of the bank icons ("iosAtt2").
    virtual QString bankIconBase() const { return QString(); }
    virtual void addBankCard(const NewBankCard& card, std::function<void(bool ok)> done) {
        (void)card;
        if (done) done(false);
    }
    virtual void deleteBankCard(const QString& number, std::function<void(bool ok)> done) {
        (void)number;
        if (done) done(false);
    }

    // The fee of an amount; then the withdrawal itself (the PIN goes out only as its MD5), which
    // gives the balance after it.
    virtual void withdrawalFee(qint64 cents, std::function<void(const std::optional<WithdrawalFee>&)> done) {
        (void)cents;
        if (done) done(std::nullopt);
    }
    virtual void withdraw(const QString& cardNumber, const QString& pin, qint64 cents,
                          std::function<void(const std::optional<QString>&)> done) {
        (void)cardNumber, (void)pin, (void)cents;
        if (done) done(std::nullopt);
    }

    // Bills: the order types, one page of movements (type "" for all), one bill's detail as sent.
    virtual void orderTypes(std::function<void(const std::optional<QList<OrderType>>&)> done) {
        if (done) done(std::nullopt);
    }
    virtual void accountDetail(const QString& type, int pageIndex, int pageSize,
                               std::function<void(const std::optional<QList<BillRow>>&)> done) {
        (void)type, (void)pageIndex, (void)pageSize;
        if (done) done(std::nullopt);
    }
    virtual void billDetail(const QVariant& id, std::function<void(const std::optional<QVariantMap>&)> done) {
        (void)id;
        if (done) done(std::nullopt);
    }
    // One page (from 1, ten rows) of the top-up records.
    virtual void rechargeRecords(int pageIndex, std::function<void(const std::optional<QList<RechargeRecord>>&)> done) {
        (void)pageIndex;
        if (done) done(std::nullopt);
    }

    // The number an "ob" text starts with (clamped to int); 0 for an empty text or one that does
    // not start with a number.
    static int switchOf(const QString& ob);

    static std::shared_ptr<WalletService> overAccount(const std::shared_ptr<Account>& account);
};
