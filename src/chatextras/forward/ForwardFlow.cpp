#include "chatextras/forward/ForwardFlow.h"

#include "foundation/Queue.h"
#include "shell/navigation/NavigationController.h"

void ForwardConfirmation::run() {
    if (ran_) return;
    ran_ = true;
    if (const auto confirm = std::exchange(confirm_, nullptr)) confirm();
}

namespace chatextras {

ForwardService::Sent forwardReported(const BaseViewController& screen, std::shared_ptr<ForwardConfirmation> confirm,
                                     std::function<void()> navigate) {
    auto onScreen = screen.whileAlive([&screen, navigate = std::move(navigate)] {
        if (screen.navigationController()) navigate();
    });
    return [confirm = std::move(confirm), onScreen = std::move(onScreen)](int) {
        // Always a later turn of the main thread: a report from inside the call (a text) does not
        // navigate in the middle of the screen's own tap, nor before a search screen that handed
        // the target over has closed.
        Queue::main()->async([confirm, onScreen] {
            if (confirm) confirm->run();
            onScreen();
        });
    };
}

}  // namespace chatextras
