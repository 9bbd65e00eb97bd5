/*
 * Stands in for the contact search service so that a test decides when a request finishes and with
 * what result. Lookups answer at once from the public fields. A request adds its name to `calls`
 * and parks its completion, if it has one, instead of running it. A test therefore triggers the
 * screen, checks what was asked, then invokes the completion itself; addFriend and addGroup build
 * the entities the lookups find.
 */
#pragma once
// A ContactSearchService over fields the test fills: the roster and groups (in order), the
// blacklist reply, the removal outcome and the chat-record hits; every request is recorded, and a
// request's completion waits in `pending*` until the test runs it.

#include "contacts/search/ContactSearchService.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace testsupport {

class FakeContactSearchService : public contacts::ContactSearchService {
public:
    QList<RosterElementEntityPtr> roster;
    QList<GroupEntityPtr> groups;
    QHash<QString, qint64> unread;
    QString uid = QStringLiteral("1001");
    QString nickname = QStringLiteral("我");

    // Names in call order. Only the page search and deleteFriend append arguments: deleting user
    // 2001 with type 2 reads "deleteFriend 2001 2".
    QStringList calls;
    QStringList removals;  // the "blackMembers" texts sent
    QList<RosterElementEntityPtr> putFriends;
    QStringList searchedTexts;
    // Field order matters: sendImageFile fills this with a positional braced list, and two swapped
    // strings would still compile.
    struct Sent {
        QString url, to, gid, senderName;
        quint64 chatType = 0;
        qint64 width = 0, height = 0;
    };
    QList<Sent> sent;

    // One slot per kind of request: a second request made before the first is answered replaces
    // its completion. A slot is empty until its request is made, and calling an empty
    // std::function throws.
    std::function<void(const QVariantList&)> pendingFetch;
    std::function<void(const std::optional<QVariantList>&)> pendingRemoval;
    std::function<void(QList<ChatRecordInfoPtr>)> pendingSearch;
    std::function<void(bool)> pendingDelete;

    QList<RosterElementEntityPtr> rosterList() const override { return roster; }
    QList<GroupEntityPtr> groupsList() const override { return groups; }
    RosterElementEntityPtr rosterById(const QString& id) const override {
        for (const auto& r : roster)
            if (r->user_uid == id) return r;
        return nullptr;
    }
    GroupEntityPtr groupById(const QString& gid) const override {
        for (const auto& g : groups)
            if (g->g_id == gid) return g;
        return nullptr;
    }
    qint64 avatarVersion(const QString&) const override { return 0; }
    QString myUserId() const override { return uid; }
    QString myNickname() const override { return nickname; }
    qint64 unreadCount(const QString& id) const override { return unread.value(id, 0); }
    // Recorded only: `roster` is unchanged, so rosterById does not find the friend unless the test
    // added it there.
    void putFriend(const RosterElementEntityPtr& e) override {
        calls << QStringLiteral("putFriend");
        putFriends << e;
    }
    void fetchBlacklist(std::function<void(const QVariantList&)> done) override {
        calls << QStringLiteral("fetchBlacklist");
        pendingFetch = std::move(done);
    }
    void removeBlacklist(const QString& blackMembers,
                         std::function<void(const std::optional<QVariantList>&)> done) override {
        calls << QStringLiteral("removeBlacklist");
        removals << blackMembers;
        pendingRemoval = std::move(done);
    }
    void searchChatRecords(const QString& text, std::function<void(QList<ChatRecordInfoPtr>)> done) override {
        calls << QStringLiteral("searchChatRecords");
        searchedTexts << text;
        // Copied before the move below, so both places hold the completion and a test can answer
        // an older search after a newer one has replaced pendingSearch.
        pendingSearch = done;
        searches.append(std::move(done));
    }
    void searchChatRecordPage(const QString& text, const QString& gId, RecordCursor after,
                              std::function<void(ChatMessageList, RecordCursor)> done) override {
        calls << QStringLiteral("searchChatRecordPage %1 %2 %3").arg(text, gId).arg(after.rowId);
        pages.append({text, gId, after, std::move(done)});
    }
    void sendImageFile(const QString& url, const QString& to, const QString& gid, const QString& senderName,
                       quint64 chatType, qint64 width, qint64 height) override {
        calls << QStringLiteral("sendImageFile");
        sent.append({url, to, gid, senderName, chatType, width, height});
    }
    // The second string is ignored. The returned disposable is not tied to pendingDelete, so
    // disposing of it leaves the completion callable.
    DisposablePtr deleteFriend(const QString& id, const QString&, int type, std::function<void(bool)> done) override {
        calls << QStringLiteral("deleteFriend %1 %2").arg(id).arg(type);
        pendingDelete = std::move(done);
        return emptyDisposable();
    }

    // Every chat-record search asked for, in order (pendingSearch is the last).
    QList<std::function<void(QList<ChatRecordInfoPtr>)>> searches;
    struct PageAsk {
        QString text;
        QString gId;
        RecordCursor after;
        std::function<void(ChatMessageList, RecordCursor)> done;
    };
    QList<PageAsk> pages;

    // ---- filling ----
    RosterElementEntityPtr addFriend(const QString& id, const QString& nick, const QString& remark = QString()) {
        auto f = std::make_shared<RosterElementEntity>();
        f->user_uid = id;
        f->nickname = nick;
        f->buddyRemark = remark;
        // Uses `uid` as it is at this moment: "1001" and "2001" give "1001_2001". Changing `uid`
        // later leaves friends already added with the old prefix.
        f->gId = QStringLiteral("%1_%2").arg(uid, id);
        f->isFriend = QStringLiteral("1");
        roster.append(f);
        return f;
    }
    GroupEntityPtr addGroup(const QString& gid, const QString& name, const QString& nickInGroup = QString()) {
        auto g = std::make_shared<GroupEntity>();
        g->g_id = gid;
        g->g_name = name;
        g->nickname_ingroup = nickInGroup;
        groups.append(g);
        return g;
    }
};

}  // namespace testsupport
