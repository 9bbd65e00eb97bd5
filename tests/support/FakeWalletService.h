#pragma once
// A recording WalletService: the wallet switch and the pay-password marker are fields; every call
// goes into `log` (never a PIN: the calls record only their kind), and the completions wait in
// the lists below for the test to answer them.

#include "shell/services/WalletService.h"
#include "support/CallLog.h"

#include <QList>

namespace testsupport {

class FakeWalletService : public WalletService {
public:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    int ob = 1;
    bool hasPin = true;
    QString greeting = QStringLiteral("恭喜发财，大吉大利");

    struct PinUpdate {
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
    QList<PinUpdate> pinUpdates;
    QList<Payment> payments;
    QList<RecordsCall> recordCalls;

    int walletSwitch() const override {
        log->record("walletSwitch");
        return ob;
    }
    bool hasPayPassword() const override { return hasPin; }
    QString defaultGreeting() const override { return greeting; }
    void updatePayPassword(const QString& oldPin, const QString& newPin, std::function<void(bool)> done) override {
        log->record("updatePayPassword");
        pinUpdates.append({oldPin, newPin, std::move(done)});
    }
    void sendRedPack(const RedPackOrder& order, const QString& pin,
                     std::function<void(const std::optional<PaidRedPack>&)> done) override {
        log->record("sendRedPack");
        payments.append({order, pin, std::move(done)});
    }
    void redPackRecords(bool received, int pageIndex,
                        std::function<void(const std::optional<QList<RedPackRecord>>&)> done) override {
        log->record(received ? "redPackRecords received" : "redPackRecords sent");
        recordCalls.append({received, pageIndex, std::move(done)});
    }
};

}  // namespace testsupport
