// The local server's friend endpoints as the user screens need them: accepting a request tells the
// requester's devices (IM msgType 10) and ending a friendship tells the other user's (30 after a
// deletion, 31 after a blacklisting), kept for a user with no device signed in; user records carry
// the viewer's do-not-disturb flag; "find" by "mobile" also matches a profile's e-mail address; and
// every call acts as the signed-in user, whatever id the body names.
#include "server/ClientConfig.h"
#include "storage/SecretStore.h"
#include "support/DevUser.h"
#include "transport/RawImClient.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

using testsupport::DevUser;

testsupport::DevServer& server() {
    testsupport::DevServer::Options o;
    o.seedDemo = true;
    return testsupport::suiteDevServer(o);
}

class FriendNotices : public ::testing::Test {
protected:
    FriendNotices() {
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        const auto loaded = ClientConfig::load(server().clientConfigPath());
        EXPECT_TRUE(loaded.config.has_value());
        if (loaded.config) ClientConfig::install(*loaded.config);
    }
    ~FriendNotices() override { SecretStore::setShared(nullptr); }

    static std::unique_ptr<DevUser> signIn(const QString& account) { return DevUser::signIn(server(), account); }
    static std::unique_ptr<RawImClient> link(DevUser& u) {
        auto c = std::make_unique<RawImClient>();
        EXPECT_TRUE(c->open(server().imAddress()));
        EXPECT_EQ(c->signIn(u.uid(), u.user->accessToken), 200);
        return c;
    }
    // The notice of the type from the user, sent at or after `since` (ms since 1970): notices kept
    // from earlier steps do not count.
    static std::optional<QJsonObject> notice(RawImClient& c, int msgType, const QString& from, qint64 since) {
        return c.waitFor([&](const QJsonObject& p) {
            return p.value("msgType").toInteger() == msgType && p.value("fid").toString() == from &&
                   p.value("time").toInteger() >= since;
        });
    }
    static qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }
    // No friendship and no request between the two, whatever earlier tests left.
    // (A removal from the blacklist may bring a kept friendship back, so it comes first.)
    static void strangers(DevUser& a, DevUser& b) {
        a.post("api/friend/removeBlacklist", {{"blackMembers", QStringLiteral(R"([{"userUid":"%1"}])").arg(b.uid())}});
        b.post("api/friend/removeBlacklist", {{"blackMembers", QStringLiteral(R"([{"userUid":"%1"}])").arg(a.uid())}});
        a.post("api/friend/deleteFriend", {{"friendUid", b.uid()}, {"type", "3"}});
        a.post("api/friend/refuseAddFriend", {{"friendUid", b.uid()}});
        b.post("api/friend/refuseAddFriend", {{"friendUid", a.uid()}});
    }
    static void befriend(DevUser& a, DevUser& b) {
        ASSERT_TRUE(a.post("api/friend/addFriend", {{"friendUid", b.uid()}, {"desc", "hi"}}).ok);
        ASSERT_TRUE(b.post("api/friend/agreeAddFriend", {{"friendUid", a.uid()}}).ok);
    }
};

TEST_F(FriendNotices, AcceptingTellsTheRequesterNowOrAtTheNextSignIn) {
    auto demo1 = signIn("demo1");
    auto zhou = signIn("zhouxun");
    strangers(*demo1, *zhou);

    // Online: the notice arrives at once, in the one-to-one conversation, with the accepter's name.
    {
        auto im = link(*demo1);
        const qint64 since = now();
        befriend(*demo1, *zhou);
        const auto p = notice(*im, 10, zhou->uid(), since);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->value("tid").toString(), demo1->uid());
        EXPECT_EQ(p->value("type").toInteger(), 0);
        EXPECT_EQ(p->value("name").toString(), QStringLiteral("周迅"));
        const QStringList ids = p->value("gId").toString().split('_');
        EXPECT_TRUE(ids.contains(demo1->uid()) && ids.contains(zhou->uid()));
    }
    // Offline: kept until the next sign-in.
    strangers(*demo1, *zhou);
    const qint64 since = now();
    befriend(*demo1, *zhou);
    auto later = link(*demo1);
    EXPECT_TRUE(notice(*later, 10, zhou->uid(), since));
}

TEST_F(FriendNotices, EndingAFriendshipTellsTheOtherUser) {
    auto demo1 = signIn("demo1");
    auto zhou = signIn("zhouxun");
    struct Case {
        const char* type;
        int msgType;
    } cases[] = {{"3", 30}, {"2", 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        strangers(*demo1, *zhou);
        befriend(*demo1, *zhou);
        auto im = link(*zhou);
        const qint64 since = now();
        ASSERT_TRUE(demo1->post("api/friend/deleteFriend", {{"friendUid", zhou->uid()}, {"type", c.type}}).ok);
        const auto p = notice(*im, c.msgType, demo1->uid(), since);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->value("tid").toString(), zhou->uid());
        EXPECT_EQ(p->value("type").toInteger(), 0);
    }
    // Kept while the other user has no device signed in.
    strangers(*demo1, *zhou);
    befriend(*demo1, *zhou);
    const qint64 since = now();
    ASSERT_TRUE(zhou->post("api/friend/deleteFriend", {{"friendUid", demo1->uid()}, {"type", "3"}}).ok);
    auto later = link(*demo1);
    EXPECT_TRUE(notice(*later, 30, zhou->uid(), since));
    strangers(*demo1, *zhou);
}

TEST_F(FriendNotices, UserRecordsCarryTheViewersMuteFlag) {
    auto demo1 = signIn("demo1");
    auto demo2 = signIn("demo2");
    const auto muteOf = [&](DevUser& viewer, const QString& uid) {
        return viewer.post("api/friend/personalInformation", {{"userUid", uid}}).data.toMap().value("mute").toBool();
    };
    const QString gid = QStringLiteral("%1_%2").arg(std::min(demo1->uid().toLongLong(), demo2->uid().toLongLong()))
                            .arg(std::max(demo1->uid().toLongLong(), demo2->uid().toLongLong()));
    for (const bool mute : {true, false}) {
        ASSERT_TRUE(demo1->post("api/msg/setMuteInfo",
                                {{"userUid", demo1->uid()}, {"gId", gid}, {"type", 0}, {"mute", mute ? "true" : "false"}})
                        .ok);
        EXPECT_EQ(muteOf(*demo1, demo2->uid()), mute);
        EXPECT_FALSE(muteOf(*demo2, demo1->uid()));  // the other side keeps its own
        const QVariantMap found =
            demo1->post("api/friend/find", {{"account", demo2->uid()}, {"type", "uid"}}).data.toMap();
        EXPECT_EQ(found.value("mute").toBool(), mute);
    }
}

TEST_F(FriendNotices, FindByMobileMatchesAnEmailAddress) {
    auto demo1 = signIn("demo1");
    auto zhou = signIn("zhouxun");
    for (const char* text : {"zhou.xun@example.com", "Zhou.Xun@Example.com", "zhouxun"}) {
        const auto reply = demo1->post("api/friend/find", {{"account", text}, {"type", "mobile"}});
        ASSERT_TRUE(reply.ok) << text;
        EXPECT_EQ(reply.data.toMap().value("userUid").toString(), zhou->uid()) << text;
    }
    EXPECT_FALSE(demo1->post("api/friend/find", {{"account", "nobody@example.com"}, {"type", "mobile"}}).ok);
    EXPECT_FALSE(demo1->post("api/friend/find", {{"account", ""}, {"type", "mobile"}}).ok);
}

TEST_F(FriendNotices, EveryCallActsAsTheSignedInUser) {
    auto demo1 = signIn("demo1");
    auto demo2 = signIn("demo2");
    auto wu = signIn("wuyu");
    strangers(*demo2, *wu);
    // demo1 names demo2 as the caller: the request is still demo1's.
    strangers(*demo1, *wu);
    ASSERT_TRUE(demo1->post("api/friend/addFriend", {{"friendUid", wu->uid()}, {"userUid", demo2->uid()}, {"desc", "x"}}).ok);
    bool fromDemo1 = false, fromDemo2 = false;
    for (const QVariant& r : wu->post("api/message/getOfflineFriend", {}).data.toList()) {
        fromDemo1 |= r.toMap().value("userUid").toString() == demo1->uid();
        fromDemo2 |= r.toMap().value("userUid").toString() == demo2->uid();
    }
    EXPECT_TRUE(fromDemo1);
    EXPECT_FALSE(fromDemo2);
    // A remark for "demo2's" friend lands on demo1's friendship.
    ASSERT_TRUE(wu->post("api/friend/agreeAddFriend", {{"friendUid", demo1->uid()}, {"userUid", demo2->uid()}}).ok);
    ASSERT_TRUE(demo1->post("api/friend/friendRemark",
                            {{"friendUid", wu->uid()}, {"buddyRemark", "小吴"}, {"userUid", demo2->uid()}, {"buddyDesc", ""}})
                    .ok);
    EXPECT_EQ(demo1->post("api/friend/personalInformation", {{"userUid", wu->uid()}}).data.toMap().value("buddyRemark"),
              QStringLiteral("小吴"));
    EXPECT_EQ(demo2->post("api/friend/personalInformation", {{"userUid", wu->uid()}}).data.toMap().value("isFriend"), "0");
    strangers(*demo1, *wu);
}

}  // namespace
