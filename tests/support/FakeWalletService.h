/*
 * Collects wallet requests in one list per kind, each entry holding the completion together with
 * any arguments the test may need. The test picks an entry and calls its completion; since earlier
 * requests stay in the list, they can be answered in any order, late or not at all. The fake never
 * removes entries, so a list's size also tells how often the request was made. The log shows the
 * order of requests across kinds but not their arguments, which have to be read from the lists.
 */
#pragma once
// A recording WalletService: the wallet switch and the pay-password marker are fields; every call
// goes into `log` (never a PIN: the calls record only their kind), and the completions wait in
// the lists below for the test to answer them.

#include "shell/services/WalletService.h"
#include "support/CallLog.h"

#include <QList>
#include <QStringList>

namespace testsupport {

class FakeWalletService : public WalletService {
public:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    int ob = 1;
    bool hasPin = true;
    QString greeting = QStringLiteral("恭喜发财，大吉大利");

    struct PinUpdate {
        // updatePayPassword() fills this struct by position. Both PINs are strings, so swapping
        // the two members would still compile and quietly exchange them.
        QString oldPin, newPin;
        std::function<void(bool)> done;
    };
    struct Payment {
        RedPackOrder order;
        QString pin;
        std::function<void(const std::optional<PaidRedPack>&)> done;
    };
    struct RecordsCall {
        bool received = true;
        int pageIndex = 1;
        std::function<void(const std::optional<QList<RedPackRecord>>&)> done;
    };
    // The bank, bill and top-up calls: answered by the test through these lists.
    QString stored = QStringLiteral("12.50");
    TopUpConfig topUp{QStringLiteral("1"), QStringLiteral("https://pay.test/r?x=1"), false, QStringLiteral("100001"),
                      QStringLiteral("k")};
    // Addresses passed to openInBrowser() end up here and not in the log; no browser is started.
    QStringList browserOpened;
    // A completion may make another request of the same kind, which appends to this list and can
    // move its elements. Copy the completion out before calling it, so that it is not relocated
    // while it runs; this holds for the other lists too.
    QList<std::function<void(const std::optional<QString>&)>> balanceCalls;
    QList<std::function<void(const std::optional<QList<BankCard>>&)>> cardCalls;
    struct CheckCall {
        QString number;
        std::function<void(const std::optional<CardCheck>&)> done;
    };
    QList<CheckCall> checkCalls;
    struct AddCall {
        NewBankCard card;
        std::function<void(bool)> done;
    };
    QList<AddCall> addCalls;
    struct DeleteCall {
        QString number;
        std::function<void(bool)> done;
    };
    QList<DeleteCall> deleteCalls;
    struct FeeCall {
        qint64 cents = 0;
        std::function<void(const std::optional<WithdrawalFee>&)> done;
    };
    QList<FeeCall> feeCalls;
    struct WithdrawCall {
        // Filled by position like PinUpdate, so the order card, pin, cents has to match the braces
        // in withdraw().
        QString card, pin;
        qint64 cents = 0;
        std::function<void(const std::optional<QString>&)> done;
    };
    QList<WithdrawCall> withdrawCalls;
    QList<std::function<void(const std::optional<QList<OrderType>>&)>> typeCalls;
    struct DetailPage {
        QString type;
        // Both numbers are ints filled by position from accountDetail(); their order must stay
        // index first, then size.
        int pageIndex = 0, pageSize = 0;
        std::function<void(const std::optional<QList<BillRow>>&)> done;
    };
    QList<DetailPage> detailCalls;
    struct BillCall {
        // A QVariant keeps the type the caller passed, so a test can tell a numeric id from the
        // same id given as text.
        QVariant id;
        std::function<void(const std::optional<QVariantMap>&)> done;
    };
    QList<BillCall> billCalls;
    struct RechargePage {
        int pageIndex = 0;
        std::function<void(const std::optional<QList<RechargeRecord>>&)> done;
    };
    QList<RechargePage> rechargeCalls;

    // Independent of accountBalance(): answering a balance request with "20.00" leaves this at
    // "12.50" until the test changes stored.
    QString storedBalance() const override { return stored; }
    void accountBalance(std::function<void(const std::optional<QString>&)> done) override {
        log->record("accountBalance");
        balanceCalls.append(std::move(done));
    }
    TopUpConfig topUpConfig() const override { return topUp; }
    void openInBrowser(const QString& address) override { browserOpened.append(address); }
    void bankCards(std::function<void(const std::optional<QList<BankCard>>&)> done) override {
        log->record("bankCards");
        cardCalls.append(std::move(done));
    }
    void checkBankCard(const QString& number, std::function<void(const std::optional<CardCheck>&)> done) override {
        log->record("checkBankCard");
        // The card number goes into the list alone; the log line shows just that a check was
        // requested.
        checkCalls.append({number, std::move(done)});
    }
    QString bankIconBase() const override { return QStringLiteral("https://icons.test/"); }
    void addBankCard(const NewBankCard& card, std::function<void(bool)> done) override {
        log->record("addBankCard");
        addCalls.append({card, std::move(done)});
    }
    void deleteBankCard(const QString& number, std::function<void(bool)> done) override {
        log->record("deleteBankCard");
        deleteCalls.append({number, std::move(done)});
    }
    void withdrawalFee(qint64 cents, std::function<void(const std::optional<WithdrawalFee>&)> done) override {
        log->record("withdrawalFee");
        feeCalls.append({cents, std::move(done)});
    }
    void withdraw(const QString& card, const QString& pin, qint64 cents,
                  std::function<void(const std::optional<QString>&)> done) override {
        log->record("withdraw");
        // The PIN can be checked in withdrawCalls, while the log line stays free of it.
        withdrawCalls.append({card, pin, cents, std::move(done)});
    }
    void orderTypes(std::function<void(const std::optional<QList<OrderType>>&)> done) override {
        log->record("orderTypes");
        typeCalls.append(std::move(done));
    }
    void accountDetail(const QString& type, int pageIndex, int pageSize,
                       std::function<void(const std::optional<QList<BillRow>>&)> done) override {
        log->record("accountDetail");
        // Requests for pages 1 and 2 become detailCalls[0] and detailCalls[1]. Answering the
        // second first shows how the caller copes with pages that arrive out of order.
        detailCalls.append({type, pageIndex, pageSize, std::move(done)});
    }
    void billDetail(const QVariant& id, std::function<void(const std::optional<QVariantMap>&)> done) override {
        log->record("billDetail");
        billCalls.append({id, std::move(done)});
    }
    void rechargeRecords(int pageIndex, std::function<void(const std::optional<QList<RechargeRecord>>&)> done) override {
        log->record("rechargeRecords");
        rechargeCalls.append({pageIndex, std::move(done)});
    }

    QList<PinUpdate> pinUpdates;
    QList<Payment> payments;
    QList<RecordsCall> recordCalls;

    int walletSwitch() const override {
        // Logging works in a const method because const covers the log pointer, not the CallLog it
        // points to.
        log->record("walletSwitch");
        return ob;
    }
    bool hasPayPassword() const override { return hasPin; }
    QString defaultGreeting() const override { return greeting; }
    void updatePayPassword(const QString& oldPin, const QString& newPin, std::function<void(bool)> done) override {
        log->record("updatePayPassword");
        // hasPin is not changed, here or when the test reports success, so a test that goes on to
        // ask hasPayPassword() sets the field itself.
        pinUpdates.append({oldPin, newPin, std::move(done)});
    }
    void sendRedPack(const RedPackOrder& order, const QString& pin,
                     std::function<void(const std::optional<PaidRedPack>&)> done) override {
        log->record("sendRedPack");
        // The order is copied into the entry, so the test sees it as it was at the call even if
        // the caller changes its own afterwards.
        payments.append({order, pin, std::move(done)});
    }
    void redPackRecords(bool received, int pageIndex,
                        std::function<void(const std::optional<QList<RedPackRecord>>&)> done) override {
        // The direction is part of the logged name because the log carries no arguments. A test
        // has to match the whole text, such as "redPackRecords sent", and finds the page index in
        // recordCalls.
        log->record(received ? "redPackRecords received" : "redPackRecords sent");
        recordCalls.append({received, pageIndex, std::move(done)});
    }
};

}  // namespace testsupport
