#pragma once
// A recording GroupManageService for the membership screens: its own cached groups and signed-in
// user; every request goes into `log` with its arguments and completes when the test calls the
// kept completion (the last one of its kind).

#include "groups/manage/GroupManageService.h"
#include "support/CallLog.h"

#include <QMap>
#include <gtest/gtest.h>

namespace groupstest {

class FakeGroupManageService : public groups::GroupManageService {
public:
    std::shared_ptr<testsupport::CallLog> log = std::make_shared<testsupport::CallLog>();
    RosterElementEntity me;
    qint64 avatarVersion = 1700000000000;
    QMap<QString, GroupEntityPtr> groups;

    QList<MembersDone> membersDone;  // one per page request, oldest first
    Done quitDone, dismissDone, transferDone, bannedDone;
    std::function<void(bool, RosterElementEntityPtr)> friendInfoDone;

    FakeGroupManageService() {
        me.user_uid = QStringLiteral("100001");
        me.nickname = QStringLiteral("Demo One");
    }

    RosterElementEntity loginRostoer() const override { return me; }
    qint64 loginAvatarVersion() const override { return avatarVersion; }
    GroupEntityPtr getGroupInfoByGid(const QString& gid) const override { return groups.value(gid); }
    QString myNickNameInGroup(const QString& nicknameInGroup) const override {
        return nicknameInGroup.trimmed().isEmpty() ? me.nickname : nicknameInGroup;
    }
    void groupMembers(const QString& gid, int page, int pageSize, const QString& keyword, MembersDone done) override {
        log->record("groupMembers", {{"gid", gid}, {"page", page}, {"pageSize", pageSize}, {"keyword", keyword}});
        membersDone.append(std::move(done));
    }
    void quitGroup(const QString& gid, Done done) override {
        log->record("quitGroup", {{"gid", gid}});
        quitDone = std::move(done);
    }
    void dismissGroup(const QString& ownerUid, const QString& gid, Done done) override {
        log->record("dismissGroup", {{"ownerUid", ownerUid}, {"gid", gid}});
        dismissDone = std::move(done);
    }
    // As the real service: an accepted transfer names the new owner in the group's record.
    void transferGroup(const QString& gid, const QString& newOwnerUid, const QString& newOwnerName, Done done) override {
        log->record("transferGroup", {{"gid", gid}, {"new", newOwnerUid}, {"newName", newOwnerName}});
        transferDone = [this, gid, newOwnerUid, newOwnerName, done](bool ok) {
            if (const GroupEntityPtr g = ok ? groups.value(gid) : nullptr) {
                g->g_owner_user_uid = newOwnerUid;
                g->g_owner_name = newOwnerName;
                g->role = QStringLiteral("2");
            }
            done(ok);
        };
    }
    void muteMember(const QString& gid, const QString& memberUid, const QString& minutes, bool lift,
                    Done done) override {
        log->record("muteMember", {{"gid", gid}, {"memberUid", memberUid}, {"minutes", minutes}, {"lift", lift}});
        bannedDone = std::move(done);
    }
    void getFriendInfo(const QString& uid, std::function<void(bool, RosterElementEntityPtr)> done) override {
        log->record("getFriendInfo", {{"uid", uid}});
        friendInfoDone = std::move(done);
    }
    void deleteGroupMsgInfo(const QString& gid) override {
        log->record("deleteGroupMsgInfo", {{"gid", gid}});
        groups.remove(gid);
    }

    // Drops the completions kept for the test (a completion may hold this service itself, as the
    // exit footer's does): the fixtures call it as they end, so that nothing outlives its test.
    void dropCompletions() {
        membersDone.clear();
        quitDone = {};
        dismissDone = {};
        transferDone = {};
        bannedDone = {};
        friendInfoDone = {};
    }

    // Answers the oldest page request still open.
    void answerPage(bool ok, const QList<GroupMemberEntityPtr>& members) {
        ASSERT_FALSE(membersDone.isEmpty());
        membersDone.takeFirst()(ok, members);
    }

    GroupEntityPtr addGroup(const QString& gid, const QString& ownerUid, const QString& role) {
        auto g = std::make_shared<GroupEntity>();
        g->g_id = gid;
        g->g_name = QStringLiteral("家庭群");
        g->g_owner_user_uid = ownerUid;
        g->g_owner_name = QStringLiteral("Owner");
        g->role = role;
        groups.insert(gid, g);
        return g;
    }
    static GroupMemberEntityPtr member(const QString& uid, const QString& role = QStringLiteral("2"),
                                       const QString& nickname = {}, bool maySpeak = true) {
        auto m = std::make_shared<GroupMemberEntity>();
        m->user_uid = uid;
        m->g_id = QStringLiteral("g1");
        m->nickname = nickname.isEmpty() ? QStringLiteral("成员%1").arg(uid) : nickname;
        m->role = role;
        m->memberBannedState = maySpeak;
        return m;
    }
    // Members first, first + 1, ... (n of them).
    static QList<GroupMemberEntityPtr> members(int first, int n) {
        QList<GroupMemberEntityPtr> out;
        for (int i = 0; i < n; ++i) out << member(QString::number(first + i));
        return out;
    }
};

}  // namespace groupstest
