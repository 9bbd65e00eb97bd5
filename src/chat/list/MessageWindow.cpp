/*
 * Holds the loaded messages in all_ and mirrors their newest part as rows of a list model, with
 * start_ as the index where that part begins. Changes enter through apply(), which edits all_ and,
 * from start_ on, the matching rows. While the model has no row, changes reach the loaded list
 * alone until build() makes rows again. extendFront() and trimFront() move start_ back and forth,
 * and each edit before it has to shift it, or rows and messages would drift apart.
 */
#include "chat/list/MessageWindow.h"

#include "chat/list/MessageListModel.h"

#include <algorithm>

namespace chat {

namespace {
QString keyOf(const ChatMessagePtr& m) { return m ? m->fp : QString(); }
}  // namespace

ChatMessageList MessageWindow::shown() const {
    ChatMessageList out;
    const int n = rows_->rowCount();
    out.reserve(n);
    for (int row = 0; row < n; ++row) out.append(rows_->messageAt(row));
    return out;
}

int MessageWindow::rowCount() const { return rows_->rowCount(); }

bool MessageWindow::visible(const ChatMessagePtr& m) const {
    if (!m || hidden_.contains(m->fp)) return false;
    return !(hidesRecalled_ && m->revoked);
}

// Messages without a row are stepped over. With A, B, C, D loaded and C hidden, B goes in at D's
// row; when nothing later has a row, the result is the row count, which appends.
int MessageWindow::rowForIndex(int index) const {
    for (int j = index + 1; j < int(all_.size()); ++j)
        if (const int row = rows_->rowOf(keyOf(all_.at(j))); row >= 0) return row;
    return rows_->rowCount();
}

void MessageWindow::insert(int index, const ChatMessagePtr& m, ChatMessageList& touched) {
    index = std::clamp(index, 0, int(all_.size()));
    if (rows_->rowCount() == 0) {  // no window yet: the loaded list only
        all_.insert(index, m);
        start_ = int(all_.size());
        return;
    }
    // At or before the window's first message: older than every row, left to paging.
    if (index <= start_) {
        // With start_ at 5, a message inserted at 5 takes that index and the window's first
        // message moves to 6, so start_ must follow.
        all_.insert(index, m);
        ++start_;
        return;
    }
    all_.insert(index, m);
    // The loaded list has taken the message by now; a hidden one, or one whose key already has a
    // row, gets no row of its own.
    if (!visible(m) || rows_->rowOf(keyOf(m)) >= 0) return;
    rows_->insertMessages(rowForIndex(index), {m});
    touched.append(m);
}

void MessageWindow::remove(int index) {
    const ChatMessagePtr m = all_.at(index);
    // Removing index 3 with start_ at 5 makes it 4. Removing the message at start_ itself leaves
    // the number alone, and it then names the next message.
    if (index < start_) --start_;
    else if (rows_->rowOf(keyOf(m)) >= 0) rows_->removeMessage(keyOf(m));
    all_.removeAt(index);
    if (rows_->rowCount() == 0) start_ = int(all_.size());
}

ChatMessageList MessageWindow::apply(const Changes& changes) {
    ChatMessageList touched;
    // The index of a change's item, checked against its key (found by key when they differ).
    auto locate = [this](int index, const QString& key) {
        if (index >= 0 && index < int(all_.size()) && keyOf(all_.at(index)) == key) return index;
        for (int i = int(all_.size()) - 1; i >= 0; --i)
            if (keyOf(all_.at(i)) == key) return i;
        return -1;
    };
    // Each change finds the list as the changes before it left it, so the order must be kept.
    for (const auto& c : changes) {
        switch (c.kind) {
        case ListChange<ChatMessagePtr>::Inserted:
            if (c.value) insert(c.to, c.value, touched);
            break;
        case ListChange<ChatMessagePtr>::Removed:
            if (const int i = locate(c.from, c.key); i >= 0) remove(i);
            break;
        case ListChange<ChatMessagePtr>::Moved:
            if (const int i = locate(c.from, c.key); i >= 0) {
                // Held in its own pointer, because remove() takes the message out of the list
                // before insert() puts it back.
                const ChatMessagePtr m = all_.at(i);
                remove(i);
                insert(c.to, m, touched);
            }
            break;
        case ListChange<ChatMessagePtr>::Updated: {
            const int i = locate(c.to, c.key);
            if (i < 0 || !c.value) break;
            // Replaced even when the message lies before the window, so that paging later brings
            // in the new version.
            all_[i] = c.value;
            if (rows_->rowCount() == 0 || i < start_) break;
            const int row = rows_->rowOf(c.key);
            // Visibility can change with an update: a row that may no longer show is removed, and
            // a message that had no row but may show now gets one.
            if (row >= 0 && visible(c.value)) {
                rows_->updateMessage(c.value);
                touched.append(c.value);
            } else if (row >= 0) {
                rows_->removeMessage(c.key);
                if (rows_->rowCount() == 0) start_ = int(all_.size());
            } else if (visible(c.value)) {
                rows_->insertMessages(rowForIndex(i), {c.value});
                touched.append(c.value);
            }
            break;
        }
        }
    }
    return touched;
}

void MessageWindow::setLoaded(const ChatMessageList& list) {
    // Equality compares pointers: a new object under a known key counts as different, a message
    // edited in place does not.
    apply(listChanges<ChatMessagePtr>(all_, list, keyOf, [](const ChatMessagePtr& a, const ChatMessagePtr& b) { return a == b; }));
}

void MessageWindow::build(int newest) {
    const int n = int(all_.size());
    // Counts loaded messages, not rows: with 50 loaded and newest 20 the start is 30, and hidden
    // ones among the last 20 make fewer rows.
    start_ = std::max(0, n - newest);
    ChatMessageList rows;
    for (int i = start_; i < n; ++i)
        if (visible(all_.at(i))) rows.append(all_.at(i));
    ++rebuilds_;
    rows_->setMessages(rows);
    if (rows.isEmpty()) start_ = n;
    prepareFront();
}

void MessageWindow::prepareFront() {
    const int from = std::max(0, start_ - kPrepared);
    if (from < start_) rows_->prepare(all_.mid(from, start_ - from));
}

// Hidden messages use up part of the count, so the result can be 0 although start_ has moved and
// older messages remain.
int MessageWindow::extendFront(int count) {
    if (rows_->rowCount() == 0 || start_ <= 0) return 0;
    const int from = std::max(0, start_ - count);
    ChatMessageList page;
    for (int i = from; i < start_; ++i)
        if (visible(all_.at(i)) && rows_->rowOf(keyOf(all_.at(i))) < 0) page.append(all_.at(i));
    start_ = from;
    rows_->insertMessages(0, page);
    prepareFront();
    return int(page.size());
}

int MessageWindow::trimFront(int keep) {
    const int drop = rows_->rowCount() - keep;
    if (drop <= 0) return 0;
    // Read before the rows go, while the row numbers still hold: with 50 rows and keep 30, row 20
    // becomes the first, and start_ moves to its message.
    const ChatMessagePtr first = rows_->messageAt(drop);
    for (int i = start_; i < int(all_.size()); ++i)
        if (all_.at(i) == first) {
            start_ = i;
            break;
        }
    rows_->removeFirstRows(drop);
    return drop;
}

void MessageWindow::hideRow(int row) {
    const ChatMessagePtr m = rows_->messageAt(row);
    if (!m) return;
    // Remembered by key, so later updates and builds keep the message out as well.
    hidden_.insert(m->fp);
    rows_->removeMessage(m->fp);
    if (rows_->rowCount() == 0) start_ = int(all_.size());
}

}  // namespace chat
