#pragma once
// What the program calls to use the contacts screens: their routes and their QML module.

namespace contacts {

// Registers the screens' routes with the screen factory and the QML module "IMClient.Contacts".
// Once per process, before the window.
void install();
void registerQmlTypes();

}  // namespace contacts
