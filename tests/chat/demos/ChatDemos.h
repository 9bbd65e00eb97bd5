#pragma once
// The demo pages' QML module (IMClient.ChatDemos), registered with the chat module once per
// process; each demo registers it when made.

namespace chat {
void registerDemoTypes();
}  // namespace chat
