#include "profile/ProfileScreens.h"

#include "profile/AboutmlxViewController.h"
#include "profile/AppIconSwitcher.h"
#include "profile/ChangeIconViewController.h"
#include "profile/ChooseLanguageViewController.h"
#include "profile/NewmsgNoticeViewController.h"
#include "profile/PrivacyViewController.h"
#include "profile/SetFontSizeViewController.h"
#include "profile/SettingViewController.h"
#include "profile/SettingsService.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_Profile);

namespace profile {

using AccountPtr = ViewControllerFactory::AccountPtr;

void install() {
    // The screens of a signed-in user; none without an account.
    ViewControllerFactory::route<Routes::Setting>([](const Routes::NoArgs&, AccountPtr a) {
        return a ? new SettingViewController(SettingsService::overAccount(a)) : nullptr;
    });
    ViewControllerFactory::route<Routes::ChooseLanguage>([](const Routes::NoArgs&, AccountPtr a) {
        return a ? new ChooseLanguageViewController(SettingsService::overAccount(a)) : nullptr;
    });
    ViewControllerFactory::route<Routes::SetFontSize>([](const Routes::NoArgs&, AccountPtr a) {
        return a ? new SetFontSizeViewController(SettingsService::overAccount(a)) : nullptr;
    });
    ViewControllerFactory::route<Routes::Aboutmlx>([](const Routes::NoArgs&, AccountPtr a) {
        return a ? new AboutmlxViewController(SettingsService::overAccount(a)) : nullptr;
    });
    ViewControllerFactory::route<Routes::Suggest>([](const Routes::NoArgs&, AccountPtr a) {
        return a ? new SuggestViewController(SettingsService::overAccount(a)) : nullptr;
    });
    ViewControllerFactory::route<Routes::Privacy>([](const Routes::NoArgs&, AccountPtr a) {
        return a ? new PrivacyViewController(SettingsService::overAccount(a)) : nullptr;
    });
    ViewControllerFactory::route<Routes::AddmeWay>([](const Routes::NoArgs&, AccountPtr a) {
        return a ? new AddmeWayViewController(SettingsService::overAccount(a)) : nullptr;
    });
    ViewControllerFactory::route<Routes::NewmsgNotice>(
        [](const Routes::NoArgs&, AccountPtr) { return new NewmsgNoticeViewController(); });
    ViewControllerFactory::route<Routes::Nodisturb>(
        [](const Routes::NoArgs&, AccountPtr) { return new NodisturbViewController(); });
    ViewControllerFactory::route<Routes::ChangeIcon>(
        [](const Routes::NoArgs&, AccountPtr) { return new ChangeIconViewController(AppIconSwitcher::shared()); });
    registerQmlTypes();
    DesktopIconSwitcher::applyStoredIcon();
}

void registerQmlTypes() {
    static const bool once = [] {
        qml_register_types_IMClient_Profile();
        return true;
    }();
    (void)once;
}

}  // namespace profile
