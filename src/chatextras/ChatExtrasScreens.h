#pragma once
// What the program calls to use the chat extras' screens: their routes, services and QML module.

namespace chatextras {

// Registers the chat extras' services and routes with the screen context and the screen factory,
// and the QML module "IMClient.ChatExtras". Once per process, before the window.
void install();
void registerQmlTypes();

}  // namespace chatextras
