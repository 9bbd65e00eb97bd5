/*
 * Binds each wallet route to a lambda that builds its screen, so other areas open a wallet screen
 * by route type and need no controller header. A route's argument type fixes what the lambda
 * receives: some hand their arguments to the controller, those with NoArgs build it bare. Nothing
 * is constructed during install; a controller comes into being when its lambda runs. install also
 * sets up the red packet opening and registers the QML types, which can be requested separately as
 * well.
 */
#include "wallet/WalletScreens.h"

#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/WalletRoutes.h"
#include "ui/UiModule.h"
#include "wallet/bank/BankcardViewController.h"
#include "wallet/bank/BillsViewController.h"
#include "wallet/bank/MyWalletViewController.h"
#include "wallet/bank/RecordViewControllers.h"
#include "wallet/bank/WithdrawViewController.h"
#include "wallet/pay/PaypasswordViewController.h"
#include "wallet/redpacket/HongCardController.h"
#include "wallet/redpacket/HongCardViewController.h"
#include "wallet/redpacket/OpenHongCard.h"
#include "wallet/redpacket/OpenHongCardController.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_Wallet);

namespace wallet {

// Runs the route bindings first, then OpenHongCard::install and the QML registration. No lambda
// captures anything, so they hold no state and stay valid for the life of the process.
void install() {
    // The request arrives by const reference and is passed straight to the constructor. The new
    // controller is returned as a raw pointer, so whoever invokes the lambda takes it over.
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
    ViewControllerFactory::route<Routes::Wallet>(
        [](const Routes::WalletArgs& args, const ScreenEnvironment&) -> BaseViewController* { return new MyWalletViewController(args); });
    ViewControllerFactory::route<Routes::WalletSafety>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new SafetyViewController(); });
    ViewControllerFactory::route<Routes::BankCards>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new BankcardViewController(); });
    ViewControllerFactory::route<Routes::AddBankCard>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new AddBankcardViewController(); });
    ViewControllerFactory::route<Routes::Withdraw>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new withdrownumViewController(); });
    // Takes a WalletRecordArgs, as the bill and recharge details do: the opener supplies the
    // record.
    ViewControllerFactory::route<Routes::WithdrawDetails>(
        [](const Routes::WalletRecordArgs& args, const ScreenEnvironment&) -> BaseViewController* {
            return new withdrowDetailsViewController(args);
        });
    // Despite its name, WthdrawViewController is the bills list; the screen bound to Withdraw is
    // withdrownumViewController.
    ViewControllerFactory::route<Routes::Bills>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new WthdrawViewController(); });
    ViewControllerFactory::route<Routes::BillDetail>(
        [](const Routes::WalletRecordArgs& args, const ScreenEnvironment&) -> BaseViewController* {
            return new BilldetailViewController(args);
        });
    ViewControllerFactory::route<Routes::ExpenseRecords>([](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* {
        return new ExpenseRecordViewController();
    });
    ViewControllerFactory::route<Routes::PayMoneyList>([](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* {
        return new ModifyListController();
    });
    ViewControllerFactory::route<Routes::Recharges>([](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* {
        return new RechargeViewController();
    });
    ViewControllerFactory::route<Routes::RechargeDetail>(
        [](const Routes::WalletRecordArgs& args, const ScreenEnvironment&) -> BaseViewController* {
            return new RechargeDetailsViewController(args);
        });
    OpenHongCard::install();
    registerQmlTypes();
}

void registerQmlTypes() {
    // The initializer of a function-local static runs once, even with concurrent first calls, so
    // install and a direct call can both come here and the types are still registered a single
    // time.
    static const bool once = [] {
        qml_register_types_IMClient_Wallet();
        return true;
    }();
    (void)once;
}

}  // namespace wallet
