/*
 * Ties the sign-in screens to the shell: install() first supplies the account's services, then
 * maps routes to functions that build the screens. Those functions ask the environment for the
 * sign-in service when a route is opened and, apart from the agreement page, give no screen
 * without it. The screen shown before sign-in takes another path: makeSignInScreen() builds its
 * service straight from the shared context.
 */
#include "signin/SignInScreens.h"

#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/SignInRoutes.h"
#include "shell/services/ServiceRegistry.h"
#include "signin/AreaViewController.h"
#include "signin/AuthenticationViewController.h"
#include "signin/QRcodeLoginViewController.h"
#include "signin/ResetPassWordViewController.h"
#include "signin/SignInService.h"
#include "signin/TreatyController.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_SignIn);

namespace signin {

// The screens of a signed-in user; none without the account's sign-in service.
void install() {
    ServiceRegistry::provide<SignInService>(
        [](const std::shared_ptr<Account>& a) { return a ? SignInService::overAccount(a) : nullptr; });
    // The face-verification kit of the real-name gate: the stand-in.
    ServiceRegistry::provide<FaceVerificationService>(
        [](const std::shared_ptr<Account>&) { return std::make_shared<ChosenCodeFaceVerification>(); });

    ViewControllerFactory::route<Routes::Authentication>(
        [](const Routes::AuthenticationArgs& args, const ScreenEnvironment& env) {
            const auto service = env.service<SignInService>();
            return service ? new AuthenticationViewController(service, args.name, args.idCard, args.canEdit,
                                                              env.service<FaceVerificationService>())
                           : nullptr;
        });
    ViewControllerFactory::route<Routes::ForgetPassword>([](const Routes::NoArgs&, const ScreenEnvironment& env) {
        const auto service = env.service<SignInService>();
        return service ? new ForgetViewController(service) : nullptr;
    });
    // Signed out, the sign-in screens open it themselves over their own service.
    ViewControllerFactory::route<Routes::Treaty>([](const Routes::TreatyArgs& args, const ScreenEnvironment& env) {
        return new TreatyController(env.service<SignInService>(), args.isFuWu);
    });
    ViewControllerFactory::route<Routes::QRcodeLogin>(
        [](const Routes::QRcodeLoginArgs& args, const ScreenEnvironment& env) {
            const auto service = env.service<SignInService>();
            return service ? new QRcodeLoginViewController(service, args.webUrl) : nullptr;
        });
    ViewControllerFactory::route<Routes::Area>([](const Routes::AreaArgs& args, const ScreenEnvironment& env) {
        const auto service = env.service<SignInService>();
        // This lambda has two return statements, which must deduce one type; a bare nullptr would
        // deduce std::nullptr_t and not compile. The conditional expressions above need no cast.
        if (!service) return static_cast<AreaViewController*>(nullptr);
        auto* picker = new AreaViewController(service);
        // The callback is copied out of args because a pick comes after this function has
        // returned. The picker hands over the whole row, and only its intervalCode goes on.
        picker->setAreaBlock([chosen = args.chosen](const AreaModel& area) {
            if (chosen) chosen(area.intervalCode);
        });
        return picker;
    });
    registerQmlTypes();
}

void registerQmlTypes() {
    // The initializer of a function-local static runs once, on the first call, so repeated calls
    // register the types a single time.
    static const bool once = [] {
        qml_register_types_IMClient_SignIn();
        return true;
    }();
    (void)once;
}

BaseViewController* makeSignInScreen(SharedContext* context, AppDelegate::LoginSuccess success) {
    // Made without a user id or a sign-out, so userUid() is empty and logout() does nothing here.
    // A null user never reaches success, which is given the object itself.
    return new SignInViewController(SignInService::over(context), [success = std::move(success)](IMLoginUserPtr user) {
        if (user && success) success(*user);
    });
}

}  // namespace signin
