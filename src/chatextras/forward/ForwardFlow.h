#pragma once
// What happens once the engine has reported a forward, shared by the forward screens:
//
//   - the opener's confirmation (the chat ends its composer's sending state, the album shows
//     "成功") runs once, on the main thread, whatever the engine reported, and also when the
//     user has already gone back;
//   - then the screen that forwarded navigates, on the main thread, but only while it lives and
//     is still on its stack: a screen closed before the report is left alone.
//
// The engine may report on the account's message queue, or at once inside the call.

#include "chatextras/forward/ForwardService.h"
#include "shell/navigation/BaseViewController.h"

#include <functional>
#include <memory>

// The opener's confirmation, handed from one forward screen to the next.
class ForwardConfirmation {
public:
    explicit ForwardConfirmation(std::function<void()> confirm) : confirm_(std::move(confirm)) {}
    // Main thread. Runs the confirmation the first time only.
    void run();
    bool hasRun() const { return ran_; }

private:
    std::function<void()> confirm_;
    bool ran_ = false;
};

namespace chatextras {

// The completion to hand to the engine for a forward made by `screen`.
ForwardService::Sent forwardReported(const BaseViewController& screen, std::shared_ptr<ForwardConfirmation> confirm,
                                     std::function<void()> navigate);

}  // namespace chatextras
