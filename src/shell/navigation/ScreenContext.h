#pragma once
// What every screen reaches outside itself, besides the services of its area, in one place:
//
//   context().navigation()            the navigation stack the screen is on (null off a stack)
//   context().toast()                 the window's toasts and HUDs (ui/Toast.h)
//   context().window()                the window, for its alerts: ConfirmAlertView::showAlertView(context().window())
//   context().timers()                the timer factory (a testsupport::FakeClock in tests)
//   context().loadImage(url, done)    a picture by address: the memory cache, else a download
//   context().service<T>()            the service of type T (shell/services/ServiceRegistry.h), null
//                                     when the stack has none
//
// Screens share an environment (window, timers, image loader, services) through their navigation stack: a
// stack takes it from the stack that presents it, and a stack without one uses the application's
// (the key window, the default timer factory, the shared image cache). Each part left empty falls
// back on its own. Tests give a stack their own with NavigationController::setEnvironment().

#include "shell/services/ServiceRegistry.h"
#include "ui/UIWindow.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class AlertStack;
class BaseViewController;
class NavigationController;
class TimerFactory;

using ImageLoader = std::function<void(const QString& url, std::function<void(const QImage&)> done)>;

struct ScreenEnvironment {
    QPointer<UIWindow> window;             // null: UIWindow::keyWindow()
    std::shared_ptr<TimerFactory> timers;  // null: TimerFactory::defaultFactory()
    ImageLoader loadImage;                 // empty: ScreenContext::loadCachedImage
    std::shared_ptr<const ServiceRegistry> services;  // null: no service (a stack of a test that needs none)

    template <class T>
    std::shared_ptr<T> service() const {
        return services ? services->get<T>() : nullptr;
    }
};

class ScreenContext {
public:
    explicit ScreenContext(const BaseViewController& screen) : screen_(screen) {}

    NavigationController* navigation() const;
    // Null only when the application has no window (some tests).
    UIWindow* window() const;
    Toast* toast() const;
    AlertStack* alerts() const;
    std::shared_ptr<TimerFactory> timers() const;
    // `done` runs on the main thread with the picture (a null image on failure), and only while
    // the screen lives.
    void loadImage(const QString& url, std::function<void(const QImage&)> done) const;
    // The stack's service of type T; null for a screen on no stack, or on one without it.
    template <class T>
    std::shared_ptr<T> service() const {
        const ServiceRegistry* registry = services();
        return registry ? registry->get<T>() : nullptr;
    }

    // The environment in force for the screen, with no empty part.
    ScreenEnvironment environment() const;

    // The application's image loader: the shared cache's memory, else a download that is stored
    // in the cache.
    static void loadCachedImage(const QString& url, std::function<void(const QImage&)> done);

private:
    const ServiceRegistry* services() const;

    const BaseViewController& screen_;
};
