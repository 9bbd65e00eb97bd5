/*
 * Resolves what a screen needs from outside itself by asking its navigation stack first and
 * filling each gap with an application default. The window, timer and image accessors go through
 * environment(), which builds a fresh struct on each call, so a change to the stack's environment
 * shows at the next call. The private services() reads the registry straight from the stack
 * instead.
 */
#include "shell/navigation/ScreenContext.h"

#include "foundation/Timer.h"
#include "server/FileDownloadHelper.h"
#include "server/ImageCache.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/navigation/NavigationController.h"
#include "ui/UIWindow.h"

NavigationController* ScreenContext::navigation() const { return screen_.navigationController(); }

ScreenEnvironment ScreenContext::environment() const {
    ScreenEnvironment env;
    if (const NavigationController* nav = navigation()) env = nav->environment();
    if (!env.window) env.window = UIWindow::keyWindow();
    if (!env.timers) env.timers = TimerFactory::defaultFactory();
    if (!env.loadImage) env.loadImage = &ScreenContext::loadCachedImage;
    // One empty registry is shared by all callers, so env.services is never null and a lookup in
    // it finds nothing.
    static const auto kNoServices = std::make_shared<const ServiceRegistry>();
    if (!env.services) env.services = kNoServices;
    return env;
}

const ServiceRegistry* ScreenContext::services() const {
    const NavigationController* nav = navigation();
    // The stack keeps its environment, so the registry stays valid while the screen is on it.
    return nav ? nav->services() : nullptr;
}

UIWindow* ScreenContext::window() const { return environment().window; }

Toast* ScreenContext::toast() const {
    UIWindow* w = window();
    return w ? w->toast() : nullptr;
}

AlertStack* ScreenContext::alerts() const {
    UIWindow* w = window();
    return w ? w->alerts() : nullptr;
}

std::shared_ptr<TimerFactory> ScreenContext::timers() const { return environment().timers; }

void ScreenContext::loadImage(const QString& url, std::function<void(const QImage&)> done) const {
    // whileAlive ties the callback to the screen, since a download may finish after the screen is
    // gone.
    environment().loadImage(url, screen_.whileAlive([done = std::move(done)](const QImage& image) {
        if (done) done(image);
    }));
}

void ScreenContext::loadCachedImage(const QString& url, std::function<void(const QImage&)> done) {
    const QImage cached = ImageCache::shared().imageFromMemory(url);
    if (!cached.isNull()) {
        if (done) done(cached);
        return;
    }
    FileDownloadHelper::downloadImage(url, [url, done](const QImage& image) {
        // A failed download is not cached, so the next request for the url tries again; done still
        // gets the null image.
        if (!image.isNull()) ImageCache::shared().store(image, url);
        if (done) done(image);
    });
}
