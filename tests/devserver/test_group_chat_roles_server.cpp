// The local server decides by the role a member has now, not by the one a client remembers: an
// administrator demoted since mutes nobody and sets no slow mode, and nothing changes (the member
// stays free, hears no 91); the slow-mode interval ("delaySendMsgPermission") a manager sets is
// stored and every member reads it in the group record, and 0 turns it off. A mute request that
// changes nothing (lifting a mute that is not set, muting twice) succeeds without a notice, so no
// device shows "您已被解除禁言" to a member who was never muted.
#include "server/ClientConfig.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/DevUser.h"
#include "transport/RawImClient.h"

#include <gtest/gtest.h>

namespace {

using testsupport::DevUser;

// One server for the suite: demo1 owns the demo group, demo2 and a third user are members.
class GroupChatRolesServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::DevServer::Options o;
        o.seedDemo = true;
        server = new testsupport::DevServer(o);
        started = server->start();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    GroupChatRolesServer() {
        EXPECT_TRUE(started) << server->errorText().toStdString();
        if (!started) return;
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        const auto loaded = ClientConfig::load(server->clientConfigPath());
        EXPECT_TRUE(loaded.config.has_value());
        if (loaded.config) ClientConfig::install(*loaded.config);
        owner = DevUser::signIn(*server, QStringLiteral("demo1"));
        deputy = DevUser::signIn(*server, QStringLiteral("demo2"));
        DevUser anonymous;
        anonymous.ip->BASE_URL = server->httpBase();
        anonymous.post(QStringLiteral("api/auth/addUser"),
                       {{"mobile", "third_roles"}, {"password", "pw-123456"}, {"nickname", "第三人"}});
        third = DevUser::signIn(*server, QStringLiteral("third_roles"));
        for (const QVariant& g : owner->post("api/auth/getGroupInfoList", {}).data.toList())
            if (g.toMap().value("gName") == QStringLiteral("Demo group")) gid = g.toMap().value("gId").toString();
        if (owner->post("api/friend/addFriend", {{"friendUid", third->uid()}, {"desc", ""}}).ok)
            third->post("api/friend/agreeAddFriend", {{"friendUid", owner->uid()}});
        owner->post("api/group/groupMembersList", {{"groupId", gid}, {"membersList", third->uid()}});
    }
    ~GroupChatRolesServer() override { SecretStore::setShared(nullptr); }

    bool appoint(DevUser& who, const char* role) {
        return owner->post("api/group/groupAdministrator", {{"groupId", gid}, {"role", role}, {"userUid", who.uid()}}).ok;
    }
    bool mute(DevUser& actor, DevUser& target, int type = 1) {
        return actor
            .post("api/group/groupBanned", {{"bannedGroupId", gid},
                                            {"bannedTime", "21600"},
                                            {"bannedType", type},
                                            {"bannedUserId", target.uid()},
                                            {"userId", actor.uid()}})
            .ok;
    }
    QVariantMap record(DevUser& viewer) {
        return viewer.post("api/group/groupInformation", {{"groupId", gid}, {"userUid", viewer.uid()}}).data.toMap();
    }

    static inline testsupport::DevServer* server = nullptr;
    static inline bool started = false;
    std::unique_ptr<DevUser> owner, deputy, third;
    QString gid;
};

TEST_F(GroupChatRolesServer, AMuteOnAStaleAdministratorRoleIsRefusedAndChangesNothing) {
    ASSERT_TRUE(started);
    ASSERT_FALSE(gid.isEmpty());
    ASSERT_EQ(record(*third).value("isInGroup"), "1");
    auto link = std::make_unique<RawImClient>();
    ASSERT_TRUE(link->open(server->imAddress()));
    ASSERT_EQ(link->signIn(third->uid(), third->user->accessToken), 200);

    // While an administrator, the mute works; lifted again.
    ASSERT_TRUE(appoint(*deputy, "1"));
    ASSERT_EQ(record(*deputy).value("role"), "1");
    EXPECT_TRUE(mute(*deputy, *third));
    EXPECT_EQ(record(*third).value("memberBannedState").toInt(), 0);
    EXPECT_TRUE(mute(*deputy, *third, 3));
    EXPECT_EQ(record(*third).value("memberBannedState").toInt(), 1);
    link->received.clear();

    // Demoted: the client may still show the administrator's menu; the server refuses.
    ASSERT_TRUE(appoint(*deputy, "2"));
    EXPECT_FALSE(mute(*deputy, *third));
    EXPECT_EQ(record(*third).value("memberBannedState").toInt(), 1);
    EXPECT_FALSE(deputy->post("api/group/setDelaySendMsgPermission", {{"groupId", gid}, {"delaySecond", 30}}).ok);
    EXPECT_EQ(record(*third).value("delaySendMsgPermission").toInt(), 0);
    // No mute notice reaches the member.
    EXPECT_FALSE(link->waitFor([](const QJsonObject& p) { return p.value("msgType").toInteger() == 91; }, 300));

    // And a chat of the member is still relayed.
    auto ownerLink = std::make_unique<RawImClient>();
    ASSERT_TRUE(ownerLink->open(server->imAddress()));
    ASSERT_EQ(ownerLink->signIn(owner->uid(), owner->user->accessToken), 200);
    link->send({{"route", "2"}, {"type", 2}, {"msgType", 5}, {"fid", third->uid()}, {"gId", gid}, {"tid", gid},
                {"txt", "still free"}, {"fp", "stale-free-1"}});
    EXPECT_TRUE(ownerLink->waitFor([](const QJsonObject& p) { return p.value("fp").toString() == "stale-free-1"; }));
}

TEST_F(GroupChatRolesServer, SlowModeIsStoredAndEveryMemberReadsIt) {
    ASSERT_TRUE(started);
    ASSERT_FALSE(gid.isEmpty());
    EXPECT_FALSE(third->post("api/group/setDelaySendMsgPermission", {{"groupId", gid}, {"delaySecond", 30}}).ok)
        << "an ordinary member sets no slow mode";
    ASSERT_TRUE(owner->post("api/group/setDelaySendMsgPermission", {{"groupId", gid}, {"delaySecond", 30}}).ok);
    for (DevUser* viewer : {owner.get(), deputy.get(), third.get()})
        EXPECT_EQ(record(*viewer).value("delaySendMsgPermission").toString(), "30");
    ASSERT_TRUE(owner->post("api/group/setDelaySendMsgPermission", {{"groupId", gid}, {"delaySecond", 0}}).ok);
    EXPECT_EQ(record(*third).value("delaySendMsgPermission").toString(), "0");
}

TEST_F(GroupChatRolesServer, AMuteThatChangesNothingSendsNoNotice) {
    ASSERT_TRUE(started);
    ASSERT_FALSE(gid.isEmpty());
    auto link = std::make_unique<RawImClient>();
    ASSERT_TRUE(link->open(server->imAddress()));
    ASSERT_EQ(link->signIn(third->uid(), third->user->accessToken), 200);
    const auto notices = [&] {
        int n = 0;
        for (const QJsonObject& p : link->received) n += p.value("msgType").toInteger() == 91;
        return n;
    };
    const auto heard = [&](int count) { return RawImClient::spinUntil([&] { return notices() >= count; }, 5000); };

    EXPECT_TRUE(mute(*owner, *third, 3));  // not muted: nothing to lift
    EXPECT_TRUE(mute(*owner, *third, 1));
    ASSERT_TRUE(heard(1));
    EXPECT_TRUE(mute(*owner, *third, 1));  // muted already
    EXPECT_TRUE(mute(*owner, *third, 3));
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(record(*third).value("memberBannedState").toInt(), 1);

    const auto everyone = [&](int type) {
        return owner->post("api/group/groupBanned", {{"bannedGroupId", gid}, {"bannedType", type}, {"userId", owner->uid()}}).ok;
    };
    EXPECT_TRUE(everyone(2));  // nobody muted: nothing to lift
    EXPECT_TRUE(everyone(0));
    ASSERT_TRUE(heard(3));
    EXPECT_TRUE(everyone(0));
    EXPECT_TRUE(everyone(2));
    ASSERT_TRUE(heard(4));
    // A last request that changes something, so every notice before it has arrived.
    EXPECT_TRUE(mute(*owner, *third, 1));
    ASSERT_TRUE(heard(5));
    EXPECT_EQ(notices(), 5) << "one notice per change, none for the requests that changed nothing";
    EXPECT_TRUE(mute(*owner, *third, 3));
}

}  // namespace
