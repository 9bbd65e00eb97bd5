/*
 * Connects the moments screens to the rest of the program. install() gives the screen factory one
 * maker per route, gives the service registry a maker for the publish service and then registers
 * the QML types. The makers run when a route is opened or the service is asked for, so no screen
 * is built here. A new screen of this area needs its route added to install().
 */
#include "moments/MomentsScreens.h"

#include "moments/album/PhotoAlbumViewController.h"
#include "moments/cover/ChangeBgViewController.h"
#include "moments/detail/UserCircleFriendDetailVC.h"
#include "moments/pager/UserCircleFriendImgDetailVC.h"
#include "moments/simple/FriendCircleViewController.h"
#include "moments/publish/MomentPublishService.h"
#include "moments/publish/PublishViewController1.h"
#include "moments/timeline/CircleFriendsViewController.h"
#include "moments/user/UserCircleFriendsController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/MomentsRoutes.h"
#include "shell/services/ServiceRegistry.h"
#include "ui/UiModule.h"

// Stands outside the namespace because the registration function that Qt generates for a QML
// module is a global one.
IMCLIENT_DECLARE_QML_MODULE(IMClient_Moments);

namespace moments {

void install() {
    ViewControllerFactory::route<Routes::CircleFriends>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new CircleFriendsViewController(); });
    ViewControllerFactory::route<Routes::ChangeBg>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new ChangeBgViewController(); });
    // Routes with arguments hand them to the controller's constructor; those with NoArgs ignore
    // the parameter.
    ViewControllerFactory::route<Routes::UserCircleFriends>(
        [](const Routes::UserCircleFriendsArgs& args, const ScreenEnvironment&) -> BaseViewController* {
            return new UserCircleFriendsController(args);
        });
    ViewControllerFactory::route<Routes::PhotoAlbum>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new PhotoAlbumViewController(); });
    ViewControllerFactory::route<Routes::UserCircleFriendDetail>(
        [](const Routes::UserCircleFriendDetailArgs& args, const ScreenEnvironment&) -> BaseViewController* {
            return new UserCircleFriendDetailVC(args);
        });
    ViewControllerFactory::route<Routes::UserCircleFriendImgDetail>(
        [](const Routes::UserCircleFriendImgDetailArgs& args, const ScreenEnvironment&) -> BaseViewController* {
            return new UserCircleFriendImgDetailVC(args);
        });
    // The simple friend-circle page and its comment page: registered, opened by nothing.
    ViewControllerFactory::route<Routes::FriendCircle>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new FriendCircleViewController(); });
    // The comment page takes arguments, unlike the page it belongs to.
    ViewControllerFactory::route<Routes::FriendCircleComment>(
        [](const Routes::FriendCircleCommentArgs& args, const ScreenEnvironment&) -> BaseViewController* {
            return new CommentViewController(args);
        });
    ViewControllerFactory::route<Routes::PublishMoment>(
        [](const Routes::PublishMomentArgs& args, const ScreenEnvironment&) -> BaseViewController* {
            return new PublishViewController1(args);
        });
    // Without an account the maker gives null, so whoever asks for the service must be ready for
    // that.
    ServiceRegistry::provide<MomentPublishService>([](const std::shared_ptr<Account>& a) {
        return a ? MomentPublishService::overAccount(a) : nullptr;
    });
    registerQmlTypes();
}

void registerQmlTypes() {
    // A local static is initialised once, even when threads race for it, so this function can be
    // called on its own as well as from install() and the types are still registered a single
    // time.
    static const bool once = [] {
        qml_register_types_IMClient_Moments();
        return true;
    }();
    (void)once;
}

}  // namespace moments
