/*
 * Registers how shared services and the four tab screens are made, without making any of them yet.
 * Services are built from the account handed to their provider, and each screen route first asks
 * its environment for the service it depends on. That check ties the two halves together: with no
 * account there is no service, and so no screen.
 */
#include "shell/app/ShellScreens.h"

#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ShellRoutes.h"
#include "shell/services/ContactsService.h"
#include "shell/services/ConversationsService.h"
#include "shell/services/DiscoverService.h"
#include "shell/services/GroupsService.h"
#include "shell/services/MomentsService.h"
#include "shell/services/ProfileService.h"
#include "shell/services/ServiceRegistry.h"
#include "shell/services/WalletService.h"
#include "shell/tabs/FindingsViewController.h"
#include "shell/tabs/MessageViewController.h"
#include "shell/tabs/MineViewController.h"
#include "shell/tabs/PersonalViewController.h"
#include "transport/ClientCoreSDK.h"

namespace shell {

namespace {
// A service of the signed-in account; none on the sign-in stack.
template <class T>
void provideOverAccount() {
    // The account arrives as an argument and is not captured, so one registration serves whichever
    // account is current. The null test keeps overAccount from being called without one.
    ServiceRegistry::provide<T>([](const std::shared_ptr<Account>& a) { return a ? T::overAccount(a) : nullptr; });
}
}  // namespace

void provideServices() {
    provideOverAccount<ConversationsService>();
    provideOverAccount<ContactsService>();
    provideOverAccount<GroupsService>();
    provideOverAccount<ProfileService>();
    provideOverAccount<DiscoverService>();
    provideOverAccount<WalletService>();
    provideOverAccount<MomentsService>();
}

// Services are registered ahead of the routes whose makers look them up.
void install() {
    provideServices();
    using Routes::NoArgs;
    // The service is fetched here as a condition and not passed on; a null result means no screen
    // for the route. This screen is also given the process-wide ClientCoreSDK instance, which the
    // other three do not take.
    ViewControllerFactory::route<Routes::Messages>([](const NoArgs&, const ScreenEnvironment& env) {
        return env.service<ConversationsService>() ? new MessageViewController(&ClientCoreSDK::sharedInstance())
                                                   : nullptr;
    });
    ViewControllerFactory::route<Routes::Findings>([](const NoArgs&, const ScreenEnvironment& env) {
        return env.service<DiscoverService>() ? new FindingsViewController() : nullptr;
    });
    // This route and the Mine route below both depend on ProfileService, so they are available or
    // absent together.
    ViewControllerFactory::route<Routes::Personal>([](const NoArgs&, const ScreenEnvironment& env) {
        return env.service<ProfileService>() ? new PersonalViewController() : nullptr;
    });
    ViewControllerFactory::route<Routes::Mine>([](const NoArgs&, const ScreenEnvironment& env) {
        return env.service<ProfileService>() ? new MineViewController() : nullptr;
    });
}

}  // namespace shell
