#include "chatextras/ChatExtrasScreens.h"

#include "chatextras/forward/ForWardGroupController.h"
#include "chatextras/forward/ForWrodContactViewController.h"
#include "chatextras/forward/ForwardService.h"
#include "chatextras/forward/ForwardViewController.h"
#include "chatextras/forward/RecentContactViewController.h"
#include "contacts/ContactsScreens.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/services/ServiceRegistry.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_ChatExtras);

namespace chatextras {

void install() {
    registerQmlTypes();
    ServiceRegistry::provide<ForwardService>(
        [](const std::shared_ptr<Account>& a) { return a ? ForwardService::overAccount(a) : nullptr; });

    // Forwarding: the recent chats, then the friends, then the groups; and the picture share.
    // None without an account (no engine to send with).
    ViewControllerFactory::route<Routes::Forward>(
        [](const Routes::ForwardArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            return env.service<ForwardService>() ? new ForwardViewController(args) : nullptr;
        });
    ViewControllerFactory::route<Routes::ForwardContact>(
        [](const Routes::ForwardContactArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            return env.service<ForwardService>() ? new ForWrodContactViewController(args) : nullptr;
        });
    ViewControllerFactory::route<Routes::ForwardGroup>(
        [](const Routes::ForwardGroupArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            return env.service<ForwardService>() ? new ForWardGroupController(args) : nullptr;
        });
    ViewControllerFactory::route<Routes::PictureShare>(
        [](const Routes::NoArgs&, const ScreenEnvironment& env) -> BaseViewController* {
            return env.service<ForwardService>() ? new RecentContactViewController() : nullptr;
        });
}

void registerQmlTypes() {
    static const bool once = [] {
        contacts::registerQmlTypes();  // the contact picker's rows are the contacts' rows
        qml_register_types_IMClient_ChatExtras();
        return true;
    }();
    (void)once;
}

}  // namespace chatextras
