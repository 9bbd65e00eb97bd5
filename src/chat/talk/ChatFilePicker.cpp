/*
 * Keeps one process-wide maker that create() asks for a screen's picker; until a maker is
 * installed, create() returns null.
 */
#include "chat/talk/ChatFilePicker.h"

namespace chat {

namespace {
ChatFilePicker::Maker& installedMaker() {
    static ChatFilePicker::Maker maker;
    return maker;
}
}  // namespace

std::unique_ptr<ChatFilePicker> ChatFilePicker::create(BaseViewController* screen) {
    return installedMaker() ? installedMaker()(screen) : nullptr;
}

void ChatFilePicker::installMaker(Maker maker) { installedMaker() = std::move(maker); }

}  // namespace chat
