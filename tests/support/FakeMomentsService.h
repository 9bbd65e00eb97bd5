#pragma once
// A recording MomentsService: every background change goes into `log` with its address, and
// completes when the test calls answer().

#include "shell/services/MomentsService.h"
#include "support/CallLog.h"

#include <vector>

namespace testsupport {

class FakeMomentsService : public MomentsService {
public:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::vector<std::function<void(bool)>> pending;  // completions not answered yet, oldest first

    void changeBackground(const QString& address, std::function<void(bool)> done) override {
        log->record("changeBackground", {{"address", address}});
        pending.push_back(std::move(done));
    }
    // Completes the oldest pending change.
    void answer(bool stored) {
        if (pending.empty()) return;
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        if (done) done(stored);
    }
};

}  // namespace testsupport
