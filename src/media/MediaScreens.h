#pragma once
// What the application calls to use the media tools.

namespace media {

// Registers the route Routes::Web with the screen factory and the QML module, and installs the
// web engine's pages when main() prepared the engine (media::initializeWebEngine). Once per
// process, before the window.
void install();

}  // namespace media
