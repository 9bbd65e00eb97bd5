#pragma once
// The shell's own screens and services.

namespace shell {

// Provides the areas' services shared by every screen subsystem (conversations, contacts, groups,
// profile, discover, wallet, moments) and registers the routes Routes::Messages, Routes::Findings,
// Routes::Personal and Routes::Mine with the screen factory. Once per process, before the window.
void install();
// The shared areas' services only (the application delegate makes sure of them before a sign-in).
void provideServices();

}  // namespace shell
