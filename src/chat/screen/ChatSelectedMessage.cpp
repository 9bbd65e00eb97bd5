// The chat screen's search hand-over: the message of seletedFp() brought into the display window
// and scrolled to (kept apart from ChatViewController.cpp to keep that file short).
#include "chat/list/MessageListModel.h"
#include "chat/screen/ChatDialogSource.h"
#include "chat/screen/ChatScreenRules.h"
#include "chat/screen/ChatViewController.h"

namespace chat {

void ChatViewController::locateSelectedMessage(int pagesLeft) {
    MessageWindow& window = model_->window();
    const ChatMessageList& loaded = window.loaded();
    const int index = rules::indexOfFp(loaded, seletedFp_);
    if (index >= 0) {
        // Into the window, then to the top of the list.
        while (window.start() > index && window.extendFront(rules::kPageSize) > 0) {
        }
        if (const int row = model_->rowOf(seletedFp_); row >= 0) emit scrollToRowRequested(row, true, false);
        return;
    }
    if (pagesLeft <= 0) return;
    // Older pages until the message is there or the history ends.
    const qsizetype before = loaded.size();
    source_->loadChatMessageHistory(whileAlive([this, before, pagesLeft](const ChatMessageList& list) {
        model_->window().setLoaded(list);
        if (list.size() > before) locateSelectedMessage(pagesLeft - 1);
    }));
}

}  // namespace chat
