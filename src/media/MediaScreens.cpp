/*
 * Connects the media screens to the rest of the application through one call, install(). It gives
 * the registry a provider for each service and the factory a maker for each route, then hands the
 * picker and image-viewing hooks their implementations. The makers get their arguments and
 * services when a route is opened, so install() has to run before the first of these routes is
 * used. Makers that need a service ask the environment for it, and the QR code ones give null when
 * it is missing.
 */
#include "media/MediaScreens.h"

#include "foundation/ImageViewing.h"
#include "media/MX_WebViewController.h"
#include "media/WebEngineWebPage.h"
#include "media/bigfile/BigFileService.h"
#include "media/bigfile/BigFileViewerController.h"
#include "media/location/LocationService.h"
#include "media/location/MyLocationViewController.h"
#include "media/browser/ImageBrowseViewController.h"
#include "media/browser/PagedImageBrowser.h"
#include "media/picker/ImagePickerWrapper.h"
#include "media/player/MediaPlayerController.h"
#include "media/qrcode/QRCodeViewController.h"
#include "media/qrcode/QrCodeService.h"
#include "media/qrcode/ScanQRCodeViewController.h"
#include "media/preview/DocumentPreviewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/services/ServiceRegistry.h"

namespace media {

namespace {

// One picture in the browser over what the window shows.
void browseOne(ImageBrowseModel item) {
    // The list has a single entry, so index 0 is the only valid start.
    ViewControllerFactory::goImageBrowseViewController(nullptr, {std::move(item)}, 0);
}

}  // namespace

void install() {
    // Signed out too: the sign-in screens show the terms in it.
    ServiceRegistry::provide<WebViewService>(
        [](const std::shared_ptr<Account>& a) { return WebViewService::forAccount(a); });

    ServiceRegistry::provide<BigFileService>(
        [](const std::shared_ptr<Account>& a) { return BigFileService::forAccount(a); });

    // No account needed: the position and the city table are the machine's.
    ServiceRegistry::provide<LocationService>([](const std::shared_ptr<Account>&) { return LocationService::createDefault(); });
    ViewControllerFactory::route<Routes::MyLocation>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new MyLocationViewController(); });
    ViewControllerFactory::route<Routes::BDlocation>(
        [](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* { return new BDlocationViewController(); });
    ViewControllerFactory::route<Routes::BigFileViewer>(
        [](const Routes::BigFileViewerArgs& args, const ScreenEnvironment&) { return new BigFileViewerController(args); });
    ViewControllerFactory::route<Routes::Web>([](const Routes::WebArgs& args, const ScreenEnvironment& env) {
        // A null service is acceptable here: the controller replaces it with one made for no
        // account.
        auto* screen = new MX_WebViewController(env.service<WebViewService>());
        screen->setWebUrl(args.webUrl);
        screen->setType(args.type);
        screen->setGroupId(args.groupId);
        screen->setHomePathUrl(args.homePathUrl);
        // Plain text takes precedence over the address when the view loads, so an empty one must
        // not be set: it would show a blank text instead of the page. All of these setters have to
        // run before the view loads, since it reads them once.
        if (!args.plainText.isEmpty()) screen->setPlainTextOnly(args.plainText);
        return screen;
    });
    ViewControllerFactory::route<Routes::ImageBrowse>(
        [](const Routes::ImageBrowseArgs& args, const ScreenEnvironment&) {
            return new ImageBrowseViewController(args.browseItemArray, args.currentIndex);
        });
    ViewControllerFactory::route<Routes::PagedImageBrowser>(
        [](const Routes::PagedImageBrowserArgs& args, const ScreenEnvironment&) {
            return new PagedImageBrowser(args.items, args.currentIndex, args.popupDelegate);
        });
    ViewControllerFactory::route<Routes::MediaPlayer>(
        [](const Routes::MediaPlayerArgs& args, const ScreenEnvironment&) {
            return new MediaPlayerController(args.URLString, args.originalUrl);
        });
    ViewControllerFactory::route<Routes::DocumentPreview>(
        [](const Routes::DocumentPreviewArgs& args, const ScreenEnvironment&) {
            return new DocumentPreviewController(args.localURL, args.fileName);
        });

    // The QR codes: the scanner with the machine's camera and album, and the cards.
    ServiceRegistry::provide<QrCodeService>(
        [](const std::shared_ptr<Account>& a) { return QrCodeService::overAccount(a); });
    // Signed out, this gives null, and the scanner's maker below falls back to default parts.
    ServiceRegistry::provide<QrScanParts>(
        [](const std::shared_ptr<Account>& a) { return a ? std::make_shared<QrScanParts>() : nullptr; });
    // The return type is spelled out because the body returns both nullptr and a controller
    // pointer, from which a lambda cannot deduce one type.
    ViewControllerFactory::route<Routes::ScanQRCode>(
        [](const Routes::NoArgs&, const ScreenEnvironment& env) -> BaseViewController* {
            const auto service = env.service<QrCodeService>();
            if (!service) return nullptr;
            const auto parts = env.service<QrScanParts>();
            // The parts are optional, unlike the service: without them the scanner gets a
            // default-made set.
            return new ScanQRCodeViewController(service, parts ? *parts : QrScanParts());
        });
    ViewControllerFactory::route<Routes::QRCode>(
        [](const Routes::QRCodeArgs& args, const ScreenEnvironment& env) -> BaseViewController* {
            const auto service = env.service<QrCodeService>();
            // The type decides what is required: "group" with a null group gives no screen, "user"
            // opens without one, and other text gives no screen. For a user card a group passed by
            // mistake is replaced with null.
            const bool group = args.type == u"group";
            // A group card needs its group; a user card is the signed-in user's.
            if (!service || (group && !args.group) || (!group && args.type != u"user")) return nullptr;
            return new QRCodeViewController(service, args.type, group ? args.group : nullptr);
        });

    // The maker returns a unique_ptr, so whoever asks for a picker owns it and decides how long it
    // lives.
    MLImagePickerWrapper::installMaker(
        [](BaseViewController* parent, MLImagePickerCompleteDelegate* delegate, bool crop) {
            return std::make_unique<ImagePickerWrapper>(parent, delegate, crop);
        });

    // The three adapters capture nothing, so copies of them can be kept for the life of the
    // process. Each wraps its source in a model and opens the same browser.
    const auto byUrl = [](const QString& url) { browseOne(ImageBrowseModel::withUrl(url)); };
    const auto byPath = [](const QString& path) { browseOne(ImageBrowseModel::withPath(path)); };
    const auto inMemory = [](const QImage& image) { browseOne(ImageBrowseModel::withImage(image)); };
    // The base screen's hook takes an address or an image in memory; the ImageViewing hook also
    // takes a file path.
    BaseViewController::installImageBrowser({byUrl, inMemory});
    ImageViewing::install({byUrl, byPath, inMemory});

    // The screens' QML needs these types, so they are registered here, before a route can open
    // one.
    registerQmlTypes();
    installWebEngine();
}

}  // namespace media
