#pragma once
// What the program calls to use the wallet screens: their routes, services and QML module.

namespace wallet {

// Registers the area's services and routes with the screen context and the screen factory, and
// the QML module "IMClient.Wallet". Once per process, before the window.
void install();
void registerQmlTypes();

}  // namespace wallet
