#include "wallet/WalletScreens.h"

#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/WalletRoutes.h"
#include "ui/UiModule.h"
#include "wallet/pay/PaypasswordViewController.h"
#include "wallet/redpacket/HongCardController.h"
#include "wallet/redpacket/HongCardViewController.h"
#include "wallet/redpacket/OpenHongCard.h"
#include "wallet/redpacket/OpenHongCardController.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_Wallet);

namespace wallet {

void install() {
    ViewControllerFactory::route<Routes::SendRed>(
        [](const RedEnvelopeRequest& args, const ScreenEnvironment&) -> BaseViewController* {
            return new HongCardController(args);
        });
    ViewControllerFactory::route<Routes::OpenRed>(
        [](const Routes::OpenRedArgs& args, const ScreenEnvironment&) -> BaseViewController* {
            return new OpenHongCardController(args);
        });
    ViewControllerFactory::route<Routes::RedRecords>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new HongCardViewController(); });
    ViewControllerFactory::route<Routes::PayPassword>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* {
            return new PaypasswordViewController();
        });
    OpenHongCard::install();
    registerQmlTypes();
}

void registerQmlTypes() {
    static const bool once = [] {
        qml_register_types_IMClient_Wallet();
        return true;
    }();
    (void)once;
}

}  // namespace wallet
