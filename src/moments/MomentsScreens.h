#pragma once
// What the program calls to use the moments screens: their routes, services and QML module.

namespace moments {

// Registers the area's services and routes with the screen context and the screen factory, and
// the QML module "IMClient.Moments". Once per process, before the window.
void install();
void registerQmlTypes();

}  // namespace moments
