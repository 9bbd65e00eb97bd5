#pragma once
// Reads a conversation's whole history as the chat screen scrolls it: page by page through the
// engine, so that offline pages left for the history are asked for on the way (they arrive later:
// read again to see them).

#include "engine/Account.h"
#include "engine/ConversationManager.h"
#include "engine/QueuesManager.h"

namespace enginetest {

inline ChatMessageList scrollHistory(Account& account, const QString& gid, qint64 chatType) {
    ChatMessageList all;
    auto cm = account.conversationManager();
    if (!cm) return all;
    ChatMsgHistoryTable::HistoryCursor cursor;
    for (;;) {
        ChatMessageList page;
        ChatMsgHistoryTable::HistoryCursor next;
        cm->loadChatMessageHistory(gid, chatType, cursor,
                                   [&](bool, const ChatMessageList& p, ChatMsgHistoryTable::HistoryCursor n) {
                                       page = p;
                                       next = n;
                                   });
        account.queues()->dbQueue()->sync([] {});  // the page is read on the database queue
        if (page.isEmpty()) break;
        all = page + all;
        cursor = next;
    }
    return all;
}

}  // namespace enginetest
