#include "signin/SignInScreens.h"

#include "shell/navigation/ViewControllerFactory.h"
#include "signin/AuthenticationViewController.h"
#include "signin/QRcodeLoginViewController.h"
#include "signin/ResetPassWordViewController.h"
#include "signin/SignInService.h"
#include "signin/TreatyController.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_SignIn);

namespace signin {

using AccountPtr = ViewControllerFactory::AccountPtr;

// The screens of a signed-in user; none without an account.
void install() {
    ViewControllerFactory::route<Routes::Authentication>([](const Routes::AuthenticationArgs& args, AccountPtr a) {
        return a ? new AuthenticationViewController(SignInService::overAccount(a), args.name, args.idCard, args.canEdit)
                 : nullptr;
    });
    ViewControllerFactory::route<Routes::ForgetPassword>([](const Routes::NoArgs&, AccountPtr a) {
        return a ? new ForgetViewController(SignInService::overAccount(a)) : nullptr;
    });
    // Signed out, the sign-in screens open it themselves over their own service.
    ViewControllerFactory::route<Routes::Treaty>([](const Routes::TreatyArgs& args, AccountPtr a) {
        return new TreatyController(a ? SignInService::overAccount(a) : nullptr, args.isFuWu);
    });
    ViewControllerFactory::route<Routes::QRcodeLogin>([](const Routes::QRcodeLoginArgs& args, AccountPtr a) {
        return a ? new QRcodeLoginViewController(SignInService::overAccount(a), args.webUrl) : nullptr;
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

BaseViewController* makeSignInScreen(SharedContext* context, AppDelegate::LoginSuccess success) {
    return new SignInViewController(SignInService::over(context), [success = std::move(success)](IMLoginUserPtr user) {
        if (user && success) success(*user);
    });
}

}  // namespace signin
