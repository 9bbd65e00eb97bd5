#include "media/MediaScreens.h"

#include "media/MX_WebViewController.h"
#include "media/WebEngineWebPage.h"
#include "shell/navigation/ViewControllerFactory.h"

namespace media {

void install() {
    ViewControllerFactory::route<Routes::Web>([](const Routes::WebArgs& args, ViewControllerFactory::AccountPtr a) {
        auto* screen = new MX_WebViewController(WebViewService::forAccount(a));
        screen->setWebUrl(args.webUrl);
        screen->setType(args.type);
        screen->setGroupId(args.groupId);
        screen->setHomePathUrl(args.homePathUrl);
        return screen;
    });
    registerQmlTypes();
    installWebEngine();
}

}  // namespace media
