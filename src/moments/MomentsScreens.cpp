#include "moments/MomentsScreens.h"

#include "moments/cover/ChangeBgViewController.h"
#include "moments/publish/MomentPublishService.h"
#include "moments/publish/PublishViewController1.h"
#include "moments/timeline/CircleFriendsViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/MomentsRoutes.h"
#include "shell/services/ServiceRegistry.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_Moments);

namespace moments {

void install() {
    ViewControllerFactory::route<Routes::CircleFriends>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new CircleFriendsViewController(); });
    ViewControllerFactory::route<Routes::ChangeBg>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new ChangeBgViewController(); });
    ViewControllerFactory::route<Routes::PublishMoment>(
        [](const Routes::PublishMomentArgs& args, const ScreenEnvironment&) -> BaseViewController* {
            return new PublishViewController1(args);
        });
    ServiceRegistry::provide<MomentPublishService>([](const std::shared_ptr<Account>& a) {
        return a ? MomentPublishService::overAccount(a) : nullptr;
    });
    registerQmlTypes();
}

void registerQmlTypes() {
    static const bool once = [] {
        qml_register_types_IMClient_Moments();
        return true;
    }();
    (void)once;
}

}  // namespace moments
