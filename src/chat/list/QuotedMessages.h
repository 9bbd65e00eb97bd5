#pragma once
// The quoted messages of a chat's replies: a quote among the loaded messages is found at once;
// any other is looked up in the store once (off the main thread, by the given fetch) and kept,
// and the rows that quote it take it when it arrives. present() shapes what a quote shows (the
// friend's remark as the name, a recalled quote's deleted text) without touching the message.

#include "foundation/LifeToken.h"
#include "storage/ChatMessage.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>

namespace chat {

class MessageListModel;

class QuotedMessages {
public:
    using Fetch = std::function<void(const QString& fp, std::function<void(const ChatMessagePtr&)> done)>;
    using Present = std::function<void(ChatMessage& quote)>;

    QuotedMessages(MessageListModel* rows, Fetch fetch, Present present)
        : rows_(rows), fetch_(std::move(fetch)), present_(std::move(present)) {}
    // The quote of fingerprint `fp` as shown, or null (not in the store, or still on its way).
    ChatMessagePtr find(const QString& fp);
    // How many store look-ups were started (for checks).
    int lookups() const { return lookups_; }

private:
    ChatMessagePtr shown(const ChatMessagePtr& found) const;
    void arrived(const QString& fp, const ChatMessagePtr& quote);

    MessageListModel* rows_;
    Fetch fetch_;
    Present present_;
    QHash<QString, ChatMessagePtr> found_;  // null: not in the store
    QSet<QString> pending_;
    int lookups_ = 0;
    LifeToken life_;  // last member: it goes first
};

}  // namespace chat
