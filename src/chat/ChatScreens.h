#pragma once
// The chat subsystem's install(): its screens with the screen factory, its QML module, and the
// engine's sticker-file and tone services.

namespace chat {
void install();
void registerQmlTypes();
// The engine's services of this subsystem (the sticker file and the message tones), kept beside
// those another subsystem installed.
void installEngineServices();
}  // namespace chat
