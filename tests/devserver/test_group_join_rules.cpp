// The local server's group look-up for people outside a group, unnamed groups and the QR-code
// join: a non-member sees the preview only, a dissolved group says so, an unknown id fails, an
// empty name is made from the members' nicknames, and a join needs an inviter who may invite.
#include "RestUsersFixture.h"

#include "devserver/DemoGroups.h"
#include "devserver/SocialStore.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using namespace devservertest;

// Every test starts with "host" as a friend of the three others, and builds its groups through
// create(), so a group comes into being by the same REST call a client makes. Users go by short
// names, which id() turns into the uids that the endpoints take.
class GroupJoinRulesTest : public RestUsersTest {
protected:
    void SetUp() override {
        RestUsersTest::SetUp();
        ensureUsers({"host", "guest", "friendA", "friendB"}, QStringLiteral("_join"));
        for (const char* f : {"guest", "friendA", "friendB"}) {
            // A refused request is passed over without failing the set-up; acceptance is asserted
            // only for a request that went through.
            if (as("host", "api/friend/addFriend", {{"friendUid", id(QLatin1String(f))}, {"desc", ""}}).ok) {
                ASSERT_TRUE(as(QLatin1String(f), "api/friend/agreeAddFriend", {{"friendUid", id("host")}}).ok);
            }
        }
    }
    // Returns an empty string when the server refuses, so callers assert on the id before using
    // it. The members parameter is JSON text inside a string, for example
    // [{"userUid":"1"},{"userUid":"2"}], not a nested array.
    QString create(const QString& name, const QStringList& whom) {
        QStringList members;
        for (const QString& w : whom) members << QStringLiteral(R"({"userUid":"%1"})").arg(id(w));
        const Reply made = as("host", "api/group/createGroupChat",
                              {{"gName", name}, {"members", QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']')}});
        return made.ok ? made.object.toMap().value("gId").toString() : QString();
    }
};

TEST_F(GroupJoinRulesTest, ANonMemberSeesThePreviewOnly) {
    // The creator is also named in the member list and must be counted once: friendA and host give
    // the "2" expected below.
    const QString gid = create(QStringLiteral("预览群"), {"friendA", "host"});
    ASSERT_FALSE(gid.isEmpty());
    // Gives the group a notice that a non-member must not receive; the exact key list below would
    // show it.
    ASSERT_TRUE(as("host", "api/group/updateGroupBulletin", {{"groupId", gid}, {"releaseDetail", "secret notice"}}).ok);

    const Reply seen = as("guest", "api/group/groupInformation", {{"groupId", gid}, {"userUid", id("guest")}});
    ASSERT_TRUE(seen.ok);
    const QVariantMap m = seen.object.toMap();
    // QVariantMap returns its keys sorted, so this list has to stay in alphabetical order.
    // Comparing the whole list makes any additional field fail the test, not just the notice.
    EXPECT_EQ(QStringList(m.keys()),
              (QStringList{"gId", "gMemberCount", "gName", "groupAvatarImage", "groupAvatarVersion", "groupNotExist",
                           "isInGroup"}));
    EXPECT_EQ(m.value("gName"), "预览群");
    EXPECT_EQ(m.value("gMemberCount"), "2");
    EXPECT_EQ(m.value("isInGroup"), "0");
    // The value runs against the name: "1" stands for a group that exists and "0" for a dissolved
    // one, as the next test expects.
    EXPECT_EQ(m.value("groupNotExist"), "1");

    // The other group endpoints keep refusing the non-member.
    EXPECT_FALSE(as("guest", "api/group/groupMember", {{"groupId", gid}, {"pageIndex", 1}, {"pageSize", 20}}).ok);
    EXPECT_FALSE(as("guest", "api/group/updateGroupStaff", {{"groupId", gid}, {"nicknameIngroup", "x"}}).ok);
}

TEST_F(GroupJoinRulesTest, DissolvedGroupsSaySoAndUnknownIdsFail) {
    const QString gid = create(QStringLiteral("将解散"), {"friendA"});
    ASSERT_FALSE(gid.isEmpty());
    ASSERT_TRUE(as("host", "api/group/deleteGroup", {{"groupId", gid}}).ok);
    // The former owner, a former member and someone who never belonged must all get the same
    // answer. The request itself succeeds, and only the flag tells that the group is gone.
    for (const char* who : {"host", "friendA", "guest"}) {
        const Reply r = as(QLatin1String(who), "api/group/groupInformation", {{"groupId", gid}});
        ASSERT_TRUE(r.ok) << who;
        EXPECT_EQ(r.object.toMap().value("groupNotExist"), "0") << who;
        EXPECT_EQ(r.object.toMap().value("isInGroup"), "0") << who;
    }
    // An id that belongs to no group fails as a request, which keeps it distinct from a dissolved
    // group.
    EXPECT_FALSE(as("guest", "api/group/groupInformation", {{"groupId", "99999999"}}).ok);
}

TEST_F(GroupJoinRulesTest, AnEmptyNameIsMadeFromTheFirstMembers) {
    // The host is passed last but must come first in the name. Only three of the four members are
    // used, so "guest" is left out.
    const QString gid = create(QString(), {"friendA", "friendB", "guest", "host"});
    ASSERT_FALSE(gid.isEmpty());
    EXPECT_EQ(as("host", "api/group/groupInformation", {{"groupId", gid}}).object.toMap().value("gName"),
              QStringLiteral("host、friendA、friendB"));
}

TEST_F(GroupJoinRulesTest, AJoinNeedsAnInviterWhoIsStillAMember) {
    const QString gid = create(QStringLiteral("扫码群"), {"friendA", "friendB"});
    ASSERT_FALSE(gid.isEmpty());
    // Leaves host and friendA in the group, which is why the count is "3" once the guest has
    // joined.
    ASSERT_TRUE(as("friendB", "api/group/memberExitGroup", {{"groupId", gid}}).ok);
    // The inviter left: the card no longer works.
    EXPECT_FALSE(as("guest", "api/group/sweepQRcodeGroup",
                    {{"groupId", gid}, {"inviteId", id("friendB").toLongLong()}, {"userUid", id("guest").toLongLong()}})
                     .ok);
    // inviteId goes as text here and as a number in the refused join above, so the two calls cover
    // both forms.
    const Reply joined = as("guest", "api/group/sweepQRcodeGroup",
                            {{"groupId", gid}, {"inviteId", id("friendA")}, {"userUid", id("guest").toLongLong()}});
    EXPECT_TRUE(joined.ok);
    const QVariantMap info = as("guest", "api/group/groupInformation", {{"groupId", gid}}).object.toMap();
    EXPECT_EQ(info.value("isInGroup"), "1");
    EXPECT_EQ(info.value("gMemberCount"), "3");
}

// A QR card holds only the group and the member who shared it, so a join needs that member to
// be one who may invite at the time of the join: the owner and administrators always, ordinary
// members only while invitations are on; a former member, a stranger and a dissolved group never.
TEST_F(GroupJoinRulesTest, AQrJoinNeedsAnInviterWhoMayInviteAtTheTimeOfTheJoin) {
    // These two are not befriended with anyone in the test, so a join that succeeds rests on the
    // inviter alone.
    ensureUsers({"joiner", "outsider"}, QStringLiteral("_join"));
    const QString gid = create(QStringLiteral("邀请规则群"), {"friendA", "friendB"});
    ASSERT_FALSE(gid.isEmpty());
    // Role "1" makes friendA an administrator; friendB stays the ordinary member of the table
    // below.
    ASSERT_TRUE(as("host", "api/group/groupAdministrator", {{"groupId", gid}, {"role", "1"}, {"userUid", id("friendA")}}).ok);
    // A second group is dissolved, because the other cases still need the first one alive.
    const QString dissolved = create(QStringLiteral("已解散的群"), {"friendA"});
    ASSERT_FALSE(dissolved.isEmpty());
    ASSERT_TRUE(as("host", "api/group/deleteGroup", {{"groupId", dissolved}}).ok);

    const struct {
        const char* name;
        const char* inviter;
        bool invitationsOn;
        bool joins;
        // Defaults to false so that only the last row has to name it.
        bool ofDissolved = false;
    } cases[] = {
        {"the owner, invitations on", "host", true, true},
        {"the owner, invitations off", "host", false, true},
        {"an administrator, invitations on", "friendA", true, true},
        {"an administrator, invitations off", "friendA", false, true},
        {"an ordinary member, invitations on", "friendB", true, true},
        {"an ordinary member, invitations off", "friendB", false, false},
        {"a user outside the group", "outsider", true, false},
        {"the joiner naming themself", "joiner", true, false},
        {"the former owner of a dissolved group", "host", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so that no row depends on the setting left by the row before it.
        ASSERT_TRUE(as("host", "api/group/setInviteUserPermission",
                       {{"groupId", gid}, {"permissionType", c.invitationsOn ? 1 : 0}})
                        .ok);
        const QString target = c.ofDissolved ? dissolved : gid;
        const Reply joined = as("joiner", "api/group/sweepQRcodeGroup",
                                {{"groupId", target}, {"inviteId", id(QLatin1String(c.inviter))}, {"userUid", id("joiner")}});
        EXPECT_EQ(joined.ok, c.joins);
        // Membership is read back through the look-up, so a join that reports failure but still
        // adds the member is caught as well.
        const QVariantMap seen = as("joiner", "api/group/groupInformation", {{"groupId", target}}).object.toMap();
        EXPECT_EQ(seen.value("isInGroup").toString(), c.joins ? "1" : "0");
        if (c.joins) {
            // Puts the joiner outside again. Otherwise the next refused case would read "1" for
            // isInGroup because of an earlier join.
            ASSERT_TRUE(as("joiner", "api/group/memberExitGroup", {{"groupId", gid}}).ok);
        }
    }
}

// The demo groups: demo1's roles in them, the muted one, the one of about 60 members, one it is
// not in and a dissolved one; the demo group stays demo1's newest group and largest id.
TEST(DemoGroupsSeed, GivesDemo1ItsGroupsBelowTheDemoGroup) {
    // Declared before the store, so it is destroyed after it and the directory outlives the
    // database's user.
    QTemporaryDir dir;
    devserver::Store store;
    QString error;
    ASSERT_TRUE(store.open(QDir(dir.path()).filePath("devserver.db"), error)) << error.toStdString();
    ASSERT_TRUE(store.seedDemo());
    ASSERT_TRUE(devserver::seedDemoGroups(store, dir.path()));
    ASSERT_TRUE(devserver::seedDemoGroups(store, dir.path()));  // once only
    devserver::SocialStore social(store);
    ASSERT_TRUE(social.open());
    const qint64 me = store.userByAccount("demo1")->uid;

    const QStringList mine = social.groupsOf(me);  // newest first
    // The count includes the demo group itself. It is still six after two seedings, so the second
    // one added nothing.
    ASSERT_EQ(mine.size(), 6);
    EXPECT_EQ(social.groupObject(mine.first(), me, false).value("gName"), "Demo group");
    // This is a text sort, so the demo group's id has to be the largest as a string; that agrees
    // with numeric order only while the ids have equal length.
    QStringList sorted = mine;
    sorted.sort();
    EXPECT_EQ(sorted.last(), mine.first());

    QMap<QString, QString> roleByName;
    int muted = 0;
    qsizetype largest = 0;
    for (const QString& gid : mine) {
        const QVariantMap g = social.groupObject(gid, me, true);
        roleByName.insert(g.value("gName").toString(), g.value("role").toString());
        // The bool adds 0 or 1, so the sum is the number of groups demo1 has muted.
        muted += g.value("mute").toBool();
        largest = std::max(largest, social.members(gid).size());
    }
    // Role "0" is the owner, "1" an administrator and "2" an ordinary member. A group missing from
    // the map gives an empty string and fails the comparison.
    EXPECT_EQ(roleByName.value(QStringLiteral("产品讨论组")), "0");
    EXPECT_EQ(roleByName.value(QStringLiteral("Weekend Hiking")), "1");
    EXPECT_EQ(roleByName.value(QStringLiteral("读书会 Book Club")), "2");
    EXPECT_EQ(muted, 1);
    EXPECT_GE(largest, 55);

    // Relies on the newest-first order: the group demo1 owns comes directly after the demo group.
    const QString own = mine.at(1);
    const QVariantMap owned = social.groupObject(own, me, true);
    EXPECT_EQ(owned.value("gName"), QStringLiteral("产品讨论组"));
    EXPECT_FALSE(owned.value("gNotice").toString().isEmpty());
    EXPECT_FALSE(owned.value("groupAvatarImage").toString().isEmpty());
    int admins = 0, silenced = 0;
    // The comma operator keeps both counts in the one loop body.
    for (const devserver::MemberRow& m : social.members(own)) admins += m.role == "1", silenced += m.muted;
    EXPECT_EQ(admins, 2);
    EXPECT_EQ(silenced, 1);

    // groupPreview is given no user, so its "0" says nothing about demo1 in particular; the member
    // look-up on the next line shows that demo1 is not in the group.
    EXPECT_EQ(social.groupPreview(QStringLiteral("1000000000000006")).value("isInGroup"), "0");
    EXPECT_FALSE(social.member(QStringLiteral("1000000000000006"), me).has_value());
    EXPECT_EQ(social.groupPreview(QStringLiteral("1000000000000007")).value("groupNotExist"), "0");
}

}  // namespace
