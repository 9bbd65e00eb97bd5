/*
 * Answers member, friend and group requests from public lists and flags that a test fills in
 * beforehand, and keeps the requests in further lists for checking. Both kinds of page go through
 * the `answer` template, which filters, cuts and then replies or queues the reply. Successful
 * invitations and removals change the group record itself, so whoever holds the same pointer sees
 * the new count.
 */
#pragma once
// A recording MemberService for the member screens' tests: pages are cut from the lists it
// holds (a keyword keeps the entries whose name contains it) and answered at once, unless the
// test holds the replies; every request is recorded with its arguments.

#include "groups/members/MemberService.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace groupstest {

class FakeMemberService : public groups::MemberService {
public:
    // Also used for friend pages, where viewPermission is recorded as false.
    struct PageRequest {
        QString gid;
        int page = 0;
        int size = 0;
        QString keyWorld;
        bool viewPermission = false;
    };
    struct Invite {
        QString gid;
        QStringList uids;
    };
    struct Removal {
        QString gid;
        QStringList uids;
    };

    RosterElementEntity me;
    QList<GroupEntityPtr> groups;
    QList<GroupMemberEntityPtr> members;
    QList<RosterElementEntityPtr> friends;
    bool failPages = false;
    bool holdReplies = false;  // page replies wait in `held` until the test runs them
    bool actionsSucceed = true;
    // Empty until a test sets it, so personal information requests are answered with nothing by
    // default.
    std::optional<QVariantMap> info;
    qint64 epoch = 7;

    QList<PageRequest> memberPages;
    QList<PageRequest> friendPages;
    QList<Invite> invites;
    QList<Removal> removals;
    QList<QVariantMap> administratorBodies;
    QStringList infoRequests;
    QStringList avatarResets;
    int epochRenewals = 0;
    std::deque<std::function<void()>> held;
    // The test calls these with a result of its own choice; actionsSucceed is not consulted for
    // them.
    std::deque<Done> heldActions;  // administrator replies when holdReplies is set

    // The default role "2" is the one setAdministrator records when the administrator right is
    // taken away; "1" is recorded when it is given.
    static GroupMemberEntityPtr member(const QString& uid, const QString& name, const QString& role = "2") {
        auto m = std::make_shared<GroupMemberEntity>();
        m->user_uid = uid;
        m->nickname = name;
        m->role = role;
        return m;
    }
    static RosterElementEntityPtr friendOf(const QString& uid, const QString& name) {
        auto f = std::make_shared<RosterElementEntity>();
        f->user_uid = uid;
        f->nickname = name;
        return f;
    }
    static GroupEntityPtr group(const QString& gid, const QString& owner, const QString& myRole, const QString& count) {
        auto g = std::make_shared<GroupEntity>();
        g->g_id = gid;
        g->g_name = QStringLiteral("产品讨论组");
        g->g_owner_user_uid = owner;
        g->role = myRole;
        g->g_member_count = count;
        return g;
    }
    // Each reply leaves the queue before it runs, so it may ask for another page; if that reply is
    // held too, this same loop runs it.
    void runHeld() {
        while (!held.empty()) {
            auto f = std::move(held.front());
            held.pop_front();
            f();
        }
    }

    RosterElementEntity loginRostoer() const override { return me; }
    GroupEntityPtr getGroupInfoByGid(const QString& gid) const override {
        for (const GroupEntityPtr& g : groups)
            if (g->g_id == gid) return g;
        return nullptr;
    }
    void membersPage(const QString& gid, int page, int pageSize, const QString& keyWorld, bool view,
                     MembersDone done) override {
        memberPages.append({gid, page, pageSize, keyWorld, view});
        answer(members, page, pageSize, keyWorld, std::move(done),
               [](const GroupMemberEntityPtr& m) { return m->nickname; });
    }
    void invitableFriendsPage(const QString& gid, int page, int pageSize, const QString& keyWorld,
                              FriendsDone done) override {
        friendPages.append({gid, page, pageSize, keyWorld, false});
        answer(friends, page, pageSize, keyWorld, std::move(done),
               [](const RosterElementEntityPtr& f) { return f->nickname; });
    }
    // As the real service, an accepted invitation or removal counts the members in the listed
    // group's record and draws its picture again; an invitation renews the member avatars' epoch.
    void invite(const QString& gid, const QStringList& uids, Done done) override {
        invites.append({gid, uids});
        // The count, avatar reset and epoch change before `done` is called, so a completion that
        // reads them finds the new state.
        if (actionsSucceed) {
            membersChanged(gid, uids.size());
            ++epochRenewals;
            ++epoch;
        }
        done(actionsSucceed);
    }
    void removeMembers(const QString& gid, const QStringList& uids, Done done) override {
        removals.append({gid, uids});
        // Only the count goes down: `members` is left alone, so later pages still contain the
        // removed people unless the test edits the list.
        if (actionsSucceed) membersChanged(gid, -qint64(uids.size()));
        done(actionsSucceed);
    }
    void setAdministrator(const QString& gid, const QString& memberUid, bool administrator, Done done) override {
        administratorBodies.append({{"groupId", gid}, {"userUid", memberUid}, {"role", administrator ? "1" : "2"}});
        if (holdReplies) heldActions.push_back(std::move(done));
        else done(actionsSucceed);
    }
    // Replies at once even when holdReplies is set, and leaves the group id out of the record.
    void personalInformation(const QString& uid, const QString&,
                             std::function<void(std::optional<QVariantMap>)> done) override {
        infoRequests << uid;
        done(info);
    }
    qint64 memberAvatarEpoch() const override { return epoch; }

private:
    // For a group that is not listed nothing is counted and no avatar reset is noted, though the
    // request itself still succeeds.
    void membersChanged(const QString& gid, qint64 delta) {
        const GroupEntityPtr g = getGroupInfoByGid(gid);
        if (!g) return;
        g->g_member_count = QString::number(groups::memberCountAfter(g->g_member_count, delta));
        avatarResets << gid;
    }

    template <class T, class Done_, class NameOf>
    void answer(const QList<T>& all, int page, int size, const QString& keyWorld, Done_ done, NameOf nameOf) {
        QList<T> matching;
        for (const T& t : all)
            if (keyWorld.isEmpty() || nameOf(t).contains(keyWorld)) matching.append(t);
        // Pages count from 1: page 2 of size 20 starts at index 20. A page past the end comes out
        // empty.
        const QList<T> slice = matching.mid((page - 1) * size, size);
        const bool ok = !failPages;
        // The outcome and the slice are fixed when the request is made, so changing failPages or
        // the lists later does not alter a held reply. A failed page carries an empty list.
        auto reply = [done = std::move(done), ok, slice] { done(ok, ok ? slice : QList<T>()); };
        if (holdReplies) held.push_back(std::move(reply));
        else reply();
    }
};

}  // namespace groupstest
