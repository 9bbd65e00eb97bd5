#pragma once
// The sample window of the shared views (DemoWindow.qml) with a warning toast and a confirm alert
// shown, rendered offscreen to a PNG. `imclient --screenshot FILE` uses it until the app shell
// has a real window to grab.

#include <QString>

class UIWindow;

namespace ui {

// Puts the sample's requests on the window: a warning toast and a confirm alert.
void populateDemo(UIWindow& window);
// Renders the sample offscreen once it has settled and writes it to the file. Needs a
// QGuiApplication. Returns false (with a message on standard error) on failure.
bool writeDemoScreenshot(const QString& file);

}  // namespace ui
