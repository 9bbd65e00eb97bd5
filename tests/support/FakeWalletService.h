#pragma once
// A recording WalletService: the wallet switch is a field; every call goes into `log`.

#include "shell/services/WalletService.h"
#include "support/CallLog.h"

namespace testsupport {

class FakeWalletService : public WalletService {
public:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    int ob = 1;

    int walletSwitch() const override {
        log->record("walletSwitch");
        return ob;
    }
};

}  // namespace testsupport
