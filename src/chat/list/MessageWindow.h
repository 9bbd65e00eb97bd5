#pragma once
// The chat screen's display window: every loaded message of the conversation (oldest first, as
// the engine delivers it) and, shown as the rows of a MessageListModel, a window over its newest
// end. The window starts at one loaded message and runs to the newest; a one-to-one window skips
// recalled messages, and a row deleted with the edit menu stays out of it.
//
// The engine's changes are applied as they come, row by row: a change at or after the window's
// start changes the row it concerns, an older one only moves the start. The window grows at its
// top by paging (extendFront) and loses its oldest rows by trimFront; it is built from scratch
// (build) only while it has no row. rebuilds() counts those builds.

#include "foundation/ListChanges.h"
#include "storage/ChatMessage.h"

#include <QSet>
#include <QString>

namespace chat {

class MessageListModel;

class MessageWindow {
public:
    using Changes = ListChanges<ChatMessagePtr>;

    explicit MessageWindow(MessageListModel* rows) : rows_(rows) {}

    // Every loaded message, oldest first.
    const ChatMessageList& loaded() const { return all_; }
    // The messages of the rows, oldest first.
    ChatMessageList shown() const;
    int rowCount() const;
    // The index in loaded() of the window's first message (loaded().size() while it has no row).
    int start() const { return start_; }
    int rebuilds() const { return rebuilds_; }

    // One-to-one windows never show a recalled message.
    void setHidesRecalled(bool hides) { hidesRecalled_ = hides; }
    // A whole loaded list (a history answer): taken in as the changes from the one held.
    void setLoaded(const ChatMessageList& list);
    // The engine's changes of the loaded list, applied in order. Returns the messages that came
    // into the window or changed in it.
    ChatMessageList apply(const Changes& changes);
    // The window made again from the newest `newest` loaded messages.
    void build(int newest);
    // Up to `count` older loaded messages come in at the top; the rows added.
    int extendFront(int count);
    // The oldest rows leave until `keep` rows remain; the rows removed.
    int trimFront(int keep);
    // The row leaves the window (the loaded list keeps its message).
    void hideRow(int row);

private:
    bool visible(const ChatMessagePtr& m) const;
    // The row a message of loaded index `index` takes: before the next shown message after it.
    int rowForIndex(int index) const;
    void insert(int index, const ChatMessagePtr& m, ChatMessageList& touched);
    void remove(int index);
    // The texts of the next messages up are measured ahead, off the main thread.
    void prepareFront();
    static constexpr int kPrepared = 20;

    MessageListModel* rows_;
    ChatMessageList all_;
    int start_ = 0;
    QSet<QString> hidden_;
    bool hidesRecalled_ = false;
    int rebuilds_ = 0;
};

}  // namespace chat
