#include "signin/SignInScreens.h"

#include "engine/Account.h"
#include "shell/ViewControllerFactory.h"
#include "signin/AuthenticationViewController.h"
#include "signin/QRcodeLoginViewController.h"
#include "signin/ResetPassWordViewController.h"
#include "signin/SignInCommon.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_SignIn);

namespace signin {

void registerScreens() {
    ViewControllerFactory::registerScreen(QStringLiteral("AuthenticationViewController"),
                                          [](const ScreenArgs& args) -> BaseViewController* {
                                              if (!args.account) return nullptr;
                                              return new AuthenticationViewController(
                                                  SignedInAccess::fromAccount(*args.account),
                                                  args.value<QString>(QStringLiteral("name")),
                                                  args.value<QString>(QStringLiteral("idCard")),
                                                  args.value<bool>(QStringLiteral("canEdit"), true));
                                          });
    ViewControllerFactory::registerScreen(QStringLiteral("ForgetViewController"),
                                          [](const ScreenArgs& args) -> BaseViewController* {
                                              if (!args.account) return nullptr;
                                              return new ForgetViewController(args.account->sharedContext());
                                          });
    ViewControllerFactory::registerScreen(QStringLiteral("QRcodeLoginViewController"),
                                          [](const ScreenArgs& args) -> BaseViewController* {
                                              if (!args.account) return nullptr;
                                              return new QRcodeLoginViewController(
                                                  SignedInAccess::fromAccount(*args.account),
                                                  args.value<QString>(QStringLiteral("webUrl")));
                                          });
    setWebPageOpener([](const QString& url, const QString& title, NavigationController* nav) {
        ViewControllerFactory::goWebViewController(url, title, nav);
    });
}

void registerQmlTypes() {
    static const bool once = [] {
        qml_register_types_IMClient_SignIn();
        return true;
    }();
    (void)once;
}

}  // namespace signin
