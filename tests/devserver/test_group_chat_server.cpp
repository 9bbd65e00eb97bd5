// The local server's side of a group chat: the demo group's notice and web-menu entry to a page it
// serves, and a muted member's chat held back (not relayed, not kept) with msgType 91 naming the
// packet to its sender, while the owner still speaks under "everyone muted".
#include "server/ClientConfig.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/DevUser.h"
#include "transport/RawImClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

namespace {

using testsupport::DevUser;

// One server for the suite; each test leaves the group unmuted.
class GroupChatServer : public ::testing::Test {
protected:
    // Runs once before the first test. The result of the start is kept in a flag, which the
    // constructor and every test check for themselves.
    static void SetUpTestSuite() {
        testsupport::DevServer::Options o;
        o.seedDemo = true;
        o.extraArgs = {QStringLiteral("--seed-demo-groups")};
        server = new testsupport::DevServer(o);
        started = server->start();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    // Runs anew for each test. If the server did not start it returns early and leaves the users
    // null and gid empty, which is why each test asserts the flag before touching them. The secret
    // store and client config are installed before the users sign in.
    GroupChatServer() {
        EXPECT_TRUE(started) << server->errorText().toStdString();
        if (!started) return;
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        const auto loaded = ClientConfig::load(server->clientConfigPath());
        EXPECT_TRUE(loaded.config.has_value());
        if (loaded.config) ClientConfig::install(*loaded.config);
        demo1 = DevUser::signIn(*server, QStringLiteral("demo1"));
        demo2 = DevUser::signIn(*server, QStringLiteral("demo2"));
        for (const QVariant& g : demo1->post("api/auth/getGroupInfoList", {{"userUid", demo1->uid()}}).data.toList())
            if (g.toMap().value("gName") == QStringLiteral("Demo group")) gid = g.toMap().value("gId").toString();
    }
    ~GroupChatServer() override { SecretStore::setShared(nullptr); }

    // Opens an IM connection with the token from the HTTP sign-in. Failures are recorded with
    // EXPECT because ASSERT cannot be used in a function that returns a value, so the client is
    // returned even then.
    std::unique_ptr<RawImClient> link(DevUser& u) {
        auto c = std::make_unique<RawImClient>();
        EXPECT_TRUE(c->open(server->imAddress()));
        EXPECT_EQ(c->signIn(u.uid(), u.user->accessToken), 200);
        return c;
    }
    // The fp doubles as the text. Each test uses its own values, since the server and its messages
    // are shared by the suite.
    QJsonObject chat(const QString& fp, DevUser& from) const {
        return QJsonObject{{"route", "2"}, {"type", 2}, {"msgType", 5}, {"fid", from.uid()},
                           {"gId", gid},   {"tid", gid}, {"txt", fp},   {"fp", fp}};
    }
    // Always sent by demo1, the owner. Types "1" and "3" mute and free the one user named; "0" and
    // "2" do the same for everyone, and then bannedUserId is left out.
    bool ban(const QString& type, const QString& who = QString()) {
        QVariantMap body{{"bannedGroupId", gid}, {"bannedTime", "21600"}, {"bannedType", type}, {"userId", demo1->uid()}};
        if (!who.isEmpty()) body.insert("bannedUserId", who);
        return demo1->post("api/group/groupBanned", body).ok;
    }
    // The type alone is not enough, because a change of mute is also announced with 91. Matching
    // sourceFp picks out the answer to this one packet.
    static std::optional<QJsonObject> refusal(RawImClient& c, const QString& fp) {
        return c.waitFor([fp](const QJsonObject& p) {
            return p.value("msgType").toInteger() == 91 && p.value("sourceFp").toString() == fp;
        });
    }

    static inline testsupport::DevServer* server = nullptr;
    static inline bool started = false;
    std::unique_ptr<DevUser> demo1, demo2;
    QString gid;
};

TEST_F(GroupChatServer, TheDemoGroupHasANoticeAndAWebMenuPage) {
    ASSERT_TRUE(started);
    ASSERT_FALSE(gid.isEmpty());
    // Read as demo2, so the notice and menu are shown to reach a member who is not the owner.
    const QVariantMap info = demo2->post("api/group/groupInformation", {{"groupId", gid}}).data.toMap();
    EXPECT_FALSE(info.value("gNotice").toString().isEmpty());
    const QVariantList menus = info.value("menus").toList();
    // Must stop the test on failure, as the next line takes the first element.
    ASSERT_EQ(menus.size(), 1);
    const QVariantMap entry = menus[0].toMap();
    EXPECT_EQ(entry.value("type"), QStringLiteral("url"));
    EXPECT_EQ(entry.value("path"), server->httpBase() + "/pages/demo-group.html");
    EXPECT_EQ(entry.value("icon"), server->httpBase() + "/pages/demo-group-menu.png");

    QNetworkAccessManager net;
    QNetworkReply* page = net.get(QNetworkRequest(QUrl(entry.value("path").toString())));
    ASSERT_TRUE(testsupport::waitUntil([page] { return page->isFinished(); }));
    EXPECT_EQ(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_TRUE(page->readAll().contains("Demo group page"));
    QNetworkReply* icon = net.get(QNetworkRequest(QUrl(entry.value("icon").toString())));
    ASSERT_TRUE(testsupport::waitUntil([icon] { return icon->isFinished(); }));
    // The escape ends at P, which is no hex digit, so this compares the first four bytes of the
    // PNG signature.
    EXPECT_TRUE(icon->readAll().startsWith("\x89PNG"));
    page->deleteLater();
    icon->deleteLater();
}

TEST_F(GroupChatServer, AMutedMembersChatIsHeldBackAndTheSenderHearsWhy) {
    ASSERT_TRUE(started);
    // Both links are open before the mute, so the owner would hear the held chat if it were
    // relayed.
    auto owner = link(*demo1);
    auto member = link(*demo2);
    ASSERT_TRUE(ban("1", demo2->uid()));
    member->send(chat("held-1", *demo2));
    const auto refused = refusal(*member, "held-1");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->value("gId").toString(), gid);
    EXPECT_FALSE(refused->value("txt").toString().isEmpty());
    // The sender gets the ordinary receipt for the packet as well as the refusal, so a receipt
    // does not mean that the chat was relayed.
    EXPECT_TRUE(member->waitFor([](const QJsonObject& p) {
        return p.value("msgType").toInteger() == 3 && p.value("ack").toString() == "held-1";
    }));

    ASSERT_TRUE(ban("3", demo2->uid()));  // lifted
    member->send(chat("free-1", *demo2));
    // free-1 was sent after held-1 on the same connection. Once it has reached the owner, a count
    // of 0 for held-1 means it was held back, not merely late.
    ASSERT_TRUE(owner->waitFor([](const QJsonObject& p) { return p.value("fp").toString() == "free-1"; }));
    EXPECT_EQ(owner->countFp("held-1"), 0);
}

TEST_F(GroupChatServer, EveryoneMutedHoldsMembersButNotTheOwner) {
    ASSERT_TRUE(started);
    auto owner = link(*demo1);
    auto member = link(*demo2);
    ASSERT_TRUE(ban("0"));
    member->send(chat("held-2", *demo2));
    ASSERT_TRUE(refusal(*member, "held-2"));
    owner->send(chat("owner-1", *demo1));
    // Also shows that a muted member still receives what others say.
    ASSERT_TRUE(member->waitFor([](const QJsonObject& p) { return p.value("fp").toString() == "owner-1"; }));
    EXPECT_EQ(owner->countFp("held-2"), 0);
    // The server outlives this test, so a mute left on would hold back demo2's free-1 if the other
    // mute test ran afterwards.
    EXPECT_TRUE(ban("2"));
}

}  // namespace
