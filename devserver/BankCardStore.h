#pragma once
// Bank cards, withdrawals and top-up orders of the local server, beside the wallet ledger
// (RedPacketStore): a withdrawal debits the balance and writes its bill row and its record in one
// transaction. Card numbers are kept whole but listed masked but for their last four digits; a
// client names a card by that listed text, always among its own cards.

#include "devserver/RedPacketStore.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace devserver {

class BankCardStore {
public:
    BankCardStore(Store& store, RedPacketStore& wallet) : store_(store), wallet_(wallet) {}

    bool open();

    // Digits only, 12 to 19 of them, with a right Luhn check digit.
    static bool validNumber(const QString& number);
    // The stand-in card check's issuer: the bank code of a few known prefixes, else "".
    static QString bankOf(const QString& number);
    // All but the last four digits as "*".
    static QString masked(const QString& number);

    struct Card {
        QString number;
        QString bankCode;
        QString bankName;
        QString avatar;
        QString userName;
    };
    enum class Added { Ok, Invalid, Duplicate };
    Added add(qint64 uid, const Card& card, qint64 now);
    QList<Card> cards(qint64 uid);  // in the order they were added
    // The caller's card whose whole or listed number is `named`.
    std::optional<Card> card(qint64 uid, const QString& named);
    bool remove(qint64 uid, const QString& named);

    // The fee rule: 0.5 %, rounded to the nearest cent (half up).
    static constexpr int kRatePerMille = 5;
    static qint64 feeOf(qint64 cents) { return (cents * kRatePerMille + 500) / 1000; }
    static constexpr qint64 kMinimumWithdrawal = 10000;

    // Debits the amount, writes bill 25 and a withdrawal record with status "11", in one
    // transaction; the record's id, nothing when the balance is short.
    std::optional<qint64> withdraw(qint64 uid, const Card& card, qint64 cents, qint64 now);
    // The withdrawal record behind a bill row, as the bill detail shows it.
    std::optional<QVariantMap> withdrawalOfBill(qint64 billId);

    // A top-up order; paid ones credit the balance with bill 10.
    bool addRecharge(qint64 uid, qint64 cents, bool paid, qint64 now);
    QVariantList recharges(qint64 uid, int pageIndex, int pageSize);
    std::optional<QVariantMap> rechargeOfBill(qint64 billId);

private:
    Store& store_;
    RedPacketStore& wallet_;
};

}  // namespace devserver
