#pragma once
// What the application calls to use the media tools.

namespace media {

// Registers the media routes with the screen factory (the web view, the image browsers, the
// video player and the document preview), the camera and album picker behind
// MLImagePickerWrapper, the image browser behind the viewing operations (BaseViewController's
// and the foundation's), and the QML module, and installs the web engine's pages when main()
// prepared the engine (media::initializeWebEngine). Once per process, before the window.
void install();

}  // namespace media
