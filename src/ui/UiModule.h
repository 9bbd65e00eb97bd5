#pragma once
// The QML module of the shared views ("IMClient.UI"): registration, engine set-up and fonts.

class QQmlEngine;
class QQuickWindow;
class QString;

namespace ui {

// Registers the module's C++ types once per process.
void registerTypes();
// Registers the types and lets the engine find the modules compiled into the program.
void setupEngine(QQmlEngine& engine);
// Makes the CJK font the application font (emoji come from the emoji font by fallback), so that
// Chinese renders the same on every machine.
void useDefaultFonts();
// Renders a window offscreen once it has settled and writes it to a PNG; false on failure.
bool grabToPng(QQuickWindow& window, const QString& file);

}  // namespace ui
