/*
 * Stands in for the group service so that a test decides when a request ends and with what result.
 * A call that takes a completion is written to the shared call log and its completion is parked in
 * a member for that kind of request, where a later request of the same kind replaces it. The test
 * then invokes that member itself, so the screen's reaction runs inside the test's own call. The
 * signed-in user and the roster are public state, which a test can fill before it opens a screen.
 */
#pragma once
// A recording QunService for the groups screens: its own group list, roster and signed-in user;
// every request goes into `log` with its arguments and completes when the test calls the kept
// completion.

#include "foundation/ObservableListSignal.h"
#include "groups/QunService.h"
#include "support/CallLog.h"

#include <QJsonDocument>

namespace groupstest {

class FakeQunService : public groups::QunService {
public:
    using GroupList = NSMutableArrayObservableEx<GroupEntityPtr>;
    std::shared_ptr<testsupport::CallLog> log = std::make_shared<testsupport::CallLog>();
    std::shared_ptr<GroupList> listPtr = std::make_shared<GroupList>();
    // Bound once to the list that `listPtr` first holds, so it must be declared after it. Pointing
    // `listPtr` at another list later would leave this reference on the old one.
    GroupList& list = *listPtr;
    // When false, `groups()` hands out a single empty list instead of following the observable
    // list.
    bool hasList = true;
    RosterElementEntity me;
    QList<RosterElementEntityPtr> roster;

    // The completions are empty until their request has been made, and calling an empty
    // `std::function` throws.
    std::function<void(bool, RosterElementEntityPtr)> friendInfoDone;
    GroupDone createDone;
    GroupDone informationDone;
    std::function<void(bool)> joinDone;

    FakeQunService() {
        me.user_uid = QStringLiteral("100001");
        me.nickname = QStringLiteral("Demo One");
    }

    Signal<QList<GroupEntityPtr>> groups() const override {
        return hasList ? contentsOf<GroupEntityPtr>(listPtr) : Signal<QList<GroupEntityPtr>>::single({});
    }
    RosterElementEntity loginRostoer() const override { return me; }
    QList<RosterElementEntityPtr> rosterList() const override { return roster; }
    void getFriendInfo(const QString& uid, std::function<void(bool, RosterElementEntityPtr)> done) override {
        log->record("getFriendInfo", {{"uid", uid}});
        friendInfoDone = std::move(done);
    }
    void createGroup(const QString& uid, const QString& gName, const QString& membersJson, GroupDone done) override {
        log->record("createGroup", {{"uid", uid}, {"gName", gName}, {"members", membersJson}});
        createDone = std::move(done);
    }
    void groupInformation(const QString& gid, const QString& uid, GroupDone done) override {
        log->record("groupInformation", {{"gid", gid}, {"uid", uid}});
        informationDone = std::move(done);
    }
    void sweepQRcodeGroup(const QString& gid, const QString& inviteId, std::function<void(bool)> done) override {
        log->record("sweepQRcodeGroup", {{"gid", gid}, {"inviteId", inviteId}});
        joinDone = std::move(done);
    }
    void sendImageFile(const QString& url, const QString& gid, const QString& senderName, qint64 width,
                       qint64 height) override {
        log->record("sendImageFile",
                    {{"url", url}, {"gid", gid}, {"senderName", senderName}, {"width", width}, {"height", height}});
    }

    // Returns the same entity that the roster holds, so a test sees the marks a screen sets on it.
    RosterElementEntityPtr addFriend(const QString& uid, const QString& nickname, const QString& remark = QString()) {
        auto f = std::make_shared<RosterElementEntity>();
        f->user_uid = uid;
        f->nickname = nickname;
        f->buddyRemark = remark;
        f->isFriend = QStringLiteral("1");
        roster.append(f);
        return f;
    }
    // The group is not added to `list`. Its default owner, "200", differs from the signed-in
    // "100001".
    static GroupEntityPtr group(const QString& gid, const QString& name, const QString& owner = QStringLiteral("200"),
                                bool member = true) {
        auto g = std::make_shared<GroupEntity>();
        g->g_id = gid;
        g->g_name = name;
        g->g_owner_user_uid = owner;
        g->g_owner_name = QStringLiteral("Owner");
        g->g_member_count = QStringLiteral("3");
        g->imIsInGroup = member ? QStringLiteral("1") : QStringLiteral("0");
        g->groupAvatarVersion = QStringLiteral("0");
        return g;
    }
};

}  // namespace groupstest
