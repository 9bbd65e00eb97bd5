#include "shell/app/ShellScreens.h"

#include "shell/tabs/FindingsViewController.h"
#include "shell/tabs/MessageViewController.h"
#include "shell/tabs/MineViewController.h"
#include "shell/tabs/PersonalViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "transport/ClientCoreSDK.h"

namespace shell {

using Routes::NoArgs;
using AccountPtr = ViewControllerFactory::AccountPtr;

void install() {
    ViewControllerFactory::route<Routes::Messages>([](const NoArgs&, AccountPtr a) {
        return a ? new MessageViewController(&ClientCoreSDK::sharedInstance()) : nullptr;
    });
    ViewControllerFactory::route<Routes::Findings>([](const NoArgs&, AccountPtr a) {
        return a ? new FindingsViewController() : nullptr;
    });
    ViewControllerFactory::route<Routes::Personal>([](const NoArgs&, AccountPtr a) {
        return a ? new PersonalViewController() : nullptr;
    });
    ViewControllerFactory::route<Routes::Mine>([](const NoArgs&, AccountPtr a) {
        return a ? new MineViewController() : nullptr;
    });
}

}  // namespace shell
