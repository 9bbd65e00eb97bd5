#pragma once
// A conversation for the chat screen's tests: a stored list, of which the newest `loaded` are
// loaded; history requests wait until deliver() (as the engine answers on a later turn), each
// adding the next older page; push() is a message arriving and changed() messages changing in
// place, each handed to the screen as the engine does, as changes of the loaded list. Every call
// that leaves the screen is written to `log`.

#include "chat/screen/ChatDialogSource.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace testsupport {

class FakeChatDialogSource : public chat::ChatDialogSource {
public:
    ChatMessageList store;  // the whole conversation, oldest first
    int loaded = 0;
    int pageSize = 20;
    bool failHistory = false;
    QString me = QStringLiteral("10001");
    QHash<QString, qint64> peerSeq;
    QHash<QString, qint64> ownSeq;
    QHash<QString, ChatMessagePtr> stored;  // what findHistoryMessage finds
    QStringList log;
    std::vector<ListBlock> pendingHistory;
    std::vector<std::pair<QString, std::function<void(const ChatMessagePtr&)>>> pendingQuotes;
    QHash<QString, qint64> avatarVersions;
    ChangesBlock refresh;

    ChatMessageList loadedList() const { return store.mid(store.size() - loaded); }

    // Answers the waiting history requests, one older page each.
    void deliver() {
        auto waiting = std::move(pendingHistory);
        pendingHistory.clear();
        for (auto& done : waiting) {
            if (failHistory) continue;
            loaded = std::min<int>(int(store.size()), loaded + pageSize);
            done(loadedList());
        }
    }
    void deliverQuotes() {
        auto waiting = std::move(pendingQuotes);
        pendingQuotes.clear();
        for (auto& [fp, done] : waiting) done(stored.value(fp));
    }
    // A message arrives: inserted at the end of the loaded list.
    void push(const ChatMessagePtr& m) {
        store.append(m);
        ++loaded;
        ListChange<ChatMessagePtr> c;
        c.kind = ListChange<ChatMessagePtr>::Inserted;
        c.key = m->fp;
        c.to = loaded - 1;
        c.value = m;
        if (refresh) refresh({c});
    }
    // Loaded messages changed in place.
    void changed(const QStringList& fps) {
        MessageChanges changes;
        const ChatMessageList list = loadedList();
        for (int i = 0; i < list.size(); ++i) {
            if (!fps.contains(list[i]->fp)) continue;
            ListChange<ChatMessagePtr> c;
            c.kind = ListChange<ChatMessagePtr>::Updated;
            c.key = list[i]->fp;
            c.to = i;
            c.value = list[i];
            changes.append(c);
        }
        if (refresh && !changes.isEmpty()) refresh(changes);
    }
    int count(const QString& prefix) const {
        return int(std::count_if(log.begin(), log.end(), [&](const QString& l) { return l.startsWith(prefix); }));
    }

    void loadChatMessageHistory(ListBlock done) override { pendingHistory.push_back(std::move(done)); }
    void refreshMessage(ChangesBlock block) override { refresh = std::move(block); }
    qint64 avatarVersion(const QString& uid) override { return avatarVersions.value(uid); }
    QString loginUid() const override { return me; }
    qint64 peerReadSeq(const QString& gid) const override { return peerSeq.value(gid); }
    qint64 ownReadSeq(const QString& gid) const override { return ownSeq.value(gid); }
    void raiseOwnReadSeq(const QString& gid, qint64 seq) override {
        if (seq > ownSeq.value(gid)) ownSeq.insert(gid, seq);
    }
    void sendDidReadMsg(const QString& gid, const QString& fid, const QString& tid, qint64 seq, quint64 type) override {
        log.append(QStringLiteral("receipt:%1:%2:%3:%4:%5").arg(gid, fid, tid).arg(seq).arg(type));
    }
    void resetFlagNum(qint64 n) override { log.append(QStringLiteral("resetFlagNum:%1").arg(n)); }
    void sendImageFile(const QString& image, qint64 w, qint64 h) override {
        log.append(QStringLiteral("sendImageFile:%1:%2:%3").arg(image).arg(w).arg(h));
    }
    void findHistoryMessage(const QString& fp, std::function<void(const ChatMessagePtr&)> done) override {
        log.append(QStringLiteral("findHistoryMessage:%1").arg(fp));
        pendingQuotes.emplace_back(fp, std::move(done));
    }
    void sendAction(const QString& action) override { log.append(QStringLiteral("action:%1").arg(action)); }
};

}  // namespace testsupport
