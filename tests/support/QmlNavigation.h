#pragma once
// A navigation stack's view, as the window shows it, loaded in a harness at the phone size.
// Header only: the suites that use it link the shell.

#include "shell/app/AppWindow.h"
#include "shell/navigation/NavigationController.h"
#include "support/QmlHarness.h"

namespace testsupport {

// False when the view does not load; the harness has settled either way.
inline bool loadNavigationView(QmlHarness& h, NavigationController* nav) {
    shell::setupEngine(h.engine());
    h.window().resize(375, 667);
    const bool loaded = h.load(QmlHarness::moduleUrl(QStringLiteral("NavigationView"), QStringLiteral("IMClient.Shell")),
                               {{QStringLiteral("navigation"), QVariant::fromValue(nav)}});
    h.settle();
    return loaded;
}

}  // namespace testsupport
