/*
 * Connects the settings screens to the rest of the program. It first tells the service registry
 * how to build the settings, account and icon services, then gives the screen factory one function
 * per route, which takes the service it needs from the screen's environment and creates the view
 * controller. A service that is null because there is no account travels through as a null screen.
 * Last come the QML types and the stored icon.
 */
#include "profile/ProfileScreens.h"

#include "profile/AboutmlxViewController.h"
#include "profile/AccountSafetyScreens.h"
#include "profile/AccountService.h"
#include "profile/AppIconSwitcher.h"
#include "profile/ChangeIconViewController.h"
#include "profile/ChooseLanguageViewController.h"
#include "profile/NewmsgNoticeViewController.h"
#include "profile/PrivacyViewController.h"
#include "profile/SetFontSizeViewController.h"
#include "profile/SettingViewController.h"
#include "profile/SettingsService.h"
#include "profile/UserViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ProfileRoutes.h"
#include "shell/services/ServiceRegistry.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_Profile);

namespace profile {

void install() {
    // The provider only describes how to build the service from an account; a null account gives a
    // null service, which the routes below turn into no screen.
    ServiceRegistry::provide<SettingsService>(
        [](const std::shared_ptr<Account>& a) { return a ? SettingsService::overAccount(a) : nullptr; });

    ServiceRegistry::provide<AccountService>(
        [](const std::shared_ptr<Account>& a) { return a ? AccountService::overAccount(a) : nullptr; });
    // The icon chooser's switcher: the desktop's (a test sets its own on its stack).
    ServiceRegistry::provide<AppIconSwitcher>(
        [](const std::shared_ptr<Account>&) { return std::make_shared<DesktopIconSwitcher>(); });

    // The screens of a signed-in user; none without the settings or account service.
    ViewControllerFactory::route<Routes::User>([](const Routes::NoArgs&, const ScreenEnvironment& env) {
        // The lambda captures nothing and asks the environment at each opening, so a route
        // registered once does not hold on to the service of an earlier account. The new screen
        // goes to the caller as a raw pointer; nothing here keeps it.
        const auto account = env.service<AccountService>();
        return account ? new UserViewController(account) : nullptr;
    });
    ViewControllerFactory::route<Routes::ChangeAvatar>(
        [](const Routes::ChangeAvatarArgs& args, const ScreenEnvironment& env) {
            // Unlike the other routes this one has arguments: the picture's address is passed on
            // to the screen beside the service.
            const auto account = env.service<AccountService>();
            return account ? new ProfileAvatarViewController(account, args.avatarUrl) : nullptr;
        });
    ViewControllerFactory::route<Routes::AccountSafety>([](const Routes::NoArgs&, const ScreenEnvironment& env) {
        const auto account = env.service<AccountService>();
        return account ? new AccountsafetyViewController(account) : nullptr;
    });
    // From here to AddmeWay the routes depend on the settings service instead of the account
    // service; a screen that needs both would have to test both for null.
    ViewControllerFactory::route<Routes::Setting>([](const Routes::NoArgs&, const ScreenEnvironment& env) {
        const auto settings = env.service<SettingsService>();
        return settings ? new SettingViewController(settings) : nullptr;
    });
    ViewControllerFactory::route<Routes::ChooseLanguage>([](const Routes::NoArgs&, const ScreenEnvironment& env) {
        const auto settings = env.service<SettingsService>();
        return settings ? new ChooseLanguageViewController(settings) : nullptr;
    });
    ViewControllerFactory::route<Routes::SetFontSize>([](const Routes::NoArgs&, const ScreenEnvironment& env) {
        const auto settings = env.service<SettingsService>();
        return settings ? new SetFontSizeViewController(settings) : nullptr;
    });
    ViewControllerFactory::route<Routes::Aboutmlx>([](const Routes::NoArgs&, const ScreenEnvironment& env) {
        const auto settings = env.service<SettingsService>();
        return settings ? new AboutmlxViewController(settings) : nullptr;
    });
    ViewControllerFactory::route<Routes::Suggest>([](const Routes::NoArgs&, const ScreenEnvironment& env) {
        const auto settings = env.service<SettingsService>();
        return settings ? new SuggestViewController(settings) : nullptr;
    });
    ViewControllerFactory::route<Routes::Privacy>([](const Routes::NoArgs&, const ScreenEnvironment& env) {
        const auto settings = env.service<SettingsService>();
        return settings ? new PrivacyViewController(settings) : nullptr;
    });
    ViewControllerFactory::route<Routes::AddmeWay>([](const Routes::NoArgs&, const ScreenEnvironment& env) {
        const auto settings = env.service<SettingsService>();
        return settings ? new AddmeWayViewController(settings) : nullptr;
    });
    // This screen and Nodisturb take no service, so their routes return a screen even without an
    // account.
    ViewControllerFactory::route<Routes::NewmsgNotice>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) { return new NewmsgNoticeViewController(); });
    ViewControllerFactory::route<Routes::Nodisturb>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) { return new NodisturbViewController(); });
    ViewControllerFactory::route<Routes::ChangeIcon>(
        [](const Routes::NoArgs&, const ScreenEnvironment& env) {
            // A missing switcher is replaced by the desktop's, so this route does not return null;
            // a switcher set on the environment's stack takes precedence.
            const auto switcher = env.service<AppIconSwitcher>();
            return new ChangeIconViewController(switcher ? switcher : std::make_shared<DesktopIconSwitcher>());
        });
    registerQmlTypes();
    DesktopIconSwitcher::applyStoredIcon();
}

void registerQmlTypes() {
    // The initialiser of a function-local static runs once, even with several threads, so further
    // calls do nothing. That lets install() and a caller that needs only the types both call this
    // function.
    static const bool once = [] {
        qml_register_types_IMClient_Profile();
        return true;
    }();
    (void)once;
}

}  // namespace profile
