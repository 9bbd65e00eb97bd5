/*
 * Finds the message a reply quotes, asking the store only when memory has no answer. find() tries
 * earlier answers, then the loaded messages, then starts a fetch; arrived() keeps the reply and
 * refreshes the rows that quote it.
 */
#include "chat/list/QuotedMessages.h"

#include "chat/list/MessageListModel.h"

namespace chat {

ChatMessagePtr QuotedMessages::shown(const ChatMessagePtr& found) const {
    if (!found) return nullptr;
    // A copy, since present_ may rewrite fields of a message that others share.
    auto quote = std::make_shared<ChatMessage>(*found);
    if (present_) present_(*quote);
    return quote;
}

ChatMessagePtr QuotedMessages::find(const QString& fp) {
    if (fp.isEmpty()) return nullptr;
    if (auto it = found_.constFind(fp); it != found_.constEnd()) return shown(it.value());
    for (const ChatMessagePtr& m : rows_->window().loaded())
        if (m && m->fp == fp) return shown(m);
    if (!pending_.contains(fp) && fetch_) {
        // Marked before the fetch starts, so repeated calls wait for the same answer.
        pending_.insert(fp);
        ++lookups_;
        fetch_(fp, life_.whileAlive([this, fp](const ChatMessagePtr& quote) { arrived(fp, quote); }));
    }
    return nullptr;
}

void QuotedMessages::arrived(const QString& fp, const ChatMessagePtr& quote) {
    pending_.remove(fp);
    // A null answer is kept too and stops further fetches for this key.
    found_.insert(fp, quote);
    if (!quote) return;
    for (int row = 0; row < rows_->rowCount(); ++row)
        if (const ChatMessagePtr m = rows_->messageAt(row); m && m->sourceFp == fp) rows_->refreshQuote(row);
}

}  // namespace chat
