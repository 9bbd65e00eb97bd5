#pragma once
// The QML module of the shared views ("IMClient.UI"): registration, engine set-up and fonts.

class QQmlEngine;
class QQuickWindow;
class QString;

// A QML module made with imclient_qml_module() has no plugin: its C++ types are registered by
// the generated qml_register_types_<uri with "_">(). Declare it at global scope with
// IMCLIENT_DECLARE_QML_MODULE(IMClient_Chat) and call qml_register_types_IMClient_Chat() once
// before loading a view of "IMClient.Chat".
#define IMCLIENT_DECLARE_QML_MODULE(id) void qml_register_types_##id()

namespace ui {

// Registers the module's C++ types once per process.
void registerTypes();
// Registers this module's types, lets the engine find every module compiled into the program
// (their files are under qrc:/qt/qml) and adds the avatar image provider ("image://avatar/...").
void setupEngine(QQmlEngine& engine);
// Makes the CJK font the application font (emoji come from the emoji font by fallback), so that
// Chinese renders the same on every machine.
void useDefaultFonts();
// Renders a window offscreen once it has settled and writes it to a PNG; false on failure.
bool grabToPng(QQuickWindow& window, const QString& file);

}  // namespace ui
