#pragma once
// What the program calls to use the settings screens: their routes and their QML module.

namespace profile {

// Registers the settings screens' routes with the screen factory and the QML module
// "IMClient.Profile", and puts the remembered app icon on the application's windows. Once per
// process, before the window.
void install();
void registerQmlTypes();

}  // namespace profile
