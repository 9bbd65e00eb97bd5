#include "signin/SignInScreens.h"

#include "engine/Account.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "signin/AuthenticationViewController.h"
#include "signin/QRcodeLoginViewController.h"
#include "signin/ResetPassWordViewController.h"
#include "signin/SignInCommon.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_SignIn);

namespace signin {

using AccountPtr = ViewControllerFactory::AccountPtr;

void install() {
    ViewControllerFactory::route<Routes::Authentication>([](const Routes::AuthenticationArgs& args, AccountPtr a) {
        return a ? new AuthenticationViewController(SignedInAccess::fromAccount(*a), args.name, args.idCard, args.canEdit)
                 : nullptr;
    });
    ViewControllerFactory::route<Routes::ForgetPassword>([](const Routes::NoArgs&, AccountPtr a) {
        return a ? new ForgetViewController(a->sharedContext()) : nullptr;
    });
    ViewControllerFactory::route<Routes::QRcodeLogin>([](const Routes::QRcodeLoginArgs& args, AccountPtr a) {
        return a ? new QRcodeLoginViewController(SignedInAccess::fromAccount(*a), args.webUrl) : nullptr;
    });
    setWebPageOpener([](const QString& url, const QString& title, NavigationController* nav) {
        ViewControllerFactory::goWebViewController(url, title, nav);
    });
    registerQmlTypes();
}

void registerQmlTypes() {
    static const bool once = [] {
        qml_register_types_IMClient_SignIn();
        return true;
    }();
    (void)once;
}

}  // namespace signin
