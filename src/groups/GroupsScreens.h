#pragma once
// What the program calls to use the groups screens: their routes and their QML module.

namespace groups {

// Registers the screens' routes with the screen factory and the QML module "IMClient.Groups".
// Once per process, before the window.
void install();
void registerQmlTypes();

}  // namespace groups
