// The local server's mass send ("/api/msg/transfer"): it acts only as the token's user. A request
// naming another user, a group the user is not in, a user who is no friend, no recipient or a
// message that is not a text is refused and delivers nothing; an accepted one goes over IM to every
// recipient as the user's own chat (numbered and kept like any chat), to the user's own devices
// too, and answers {"result": "1"}. A repeated request delivers nothing twice.
#include "server/ClientConfig.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/DevUser.h"
#include "support/Wait.h"
#include "transport/RawImClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>

namespace {

using testsupport::DevUser;

// Each test gets a fresh server seeded with the demo data, the two demo users signed in over REST,
// and the demo group's id.
class MassSendServer : public ::testing::Test {
protected:
    // The steps depend on each other: the server has to run before its client config is loaded,
    // and the config is installed before the users sign in. EXPECT is used because a fatal ASSERT
    // cannot return from a constructor.
    MassSendServer() {
        testsupport::DevServer::Options o;
        o.seedDemo = true;
        server = std::make_unique<testsupport::DevServer>(o);
        EXPECT_TRUE(server->start()) << server->errorText().toStdString();
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        const auto loaded = ClientConfig::load(server->clientConfigPath());
        EXPECT_TRUE(loaded.config.has_value());
        if (loaded.config) ClientConfig::install(*loaded.config);
        demo1 = DevUser::signIn(*server, QStringLiteral("demo1"));
        demo2 = DevUser::signIn(*server, QStringLiteral("demo2"));
        // The group is found by its display name; if none matches, gid stays empty and the test
        // stops at its first assertion.
        for (const QVariant& g : demo1->post("api/auth/getGroupInfoList", {{"userUid", demo1->uid()}}).data.toList())
            if (g.toMap().value("gName") == QStringLiteral("Demo group")) gid = g.toMap().value("gId").toString();
    }
    // The shared store is static, so it is cleared here and does not carry over into the next
    // test.
    ~MassSendServer() override { SecretStore::setShared(nullptr); }

    std::unique_ptr<RawImClient> link(DevUser& u) {
        auto c = std::make_unique<RawImClient>();
        EXPECT_TRUE(c->open(server->imAddress()));
        EXPECT_EQ(c->signIn(u.uid(), u.user->accessToken), 200);
        return c;
    }
    // The request carries the message as JSON text within a field, hence a string and not an
    // object. The default fp is the same for each call, so a repeated body repeats the fp, and the
    // refused requests use the accepted one's fp too.
    static QString message(const QString& txt, int msgType = 5, const QString& fp = QStringLiteral("1700-1-iOS1")) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"msgType", msgType}, {"txt", txt}, {"fp", fp},
                                                           {"name", "Demo One"}, {"avatar", "0"}})
                                     .toJson(QJsonDocument::Compact));
    }
    // gIds and userUids are comma-separated lists, and an empty string names nobody. loginId falls
    // back to demo1, the user who posts.
    QVariantMap body(const QString& gIds, const QString& userUids, const QString& msg, const QString& loginId = {}) {
        return {{"device", "ios"}, {"gIds", gIds}, {"userUids", userUids}, {"msg", msg},
                {"loginId", loginId.isEmpty() ? demo1->uid() : loginId}};
    }
    // The chats with the text that reached the link.
    static QList<QJsonObject> chatsWith(const RawImClient& c, const QString& txt) {
        // Looks only at what has arrived so far, so callers poll it until the expected count is
        // there.
        QList<QJsonObject> out;
        for (const QJsonObject& p : c.received)
            if (p.value("msgType").toInteger() == 5 && p.value("txt").toString() == txt) out << p;
        return out;
    }

    // Members are destroyed in reverse order, so the users go before the server they are signed in
    // to.
    std::unique_ptr<testsupport::DevServer> server;
    std::unique_ptr<DevUser> demo1, demo2;
    QString gid;
};

TEST_F(MassSendServer, RefusedRequestsDeliverNothingAndAnAcceptedOneReachesEveryRecipientOnce) {
    ASSERT_FALSE(gid.isEmpty());
    auto peer = link(*demo2);
    auto own = link(*demo1);
    struct Refused {
        const char* why;
        QVariantMap body;
    };
    const QString bad = QStringLiteral("不该送达");
    // 999999 stands for a group or user that demo1 has no tie to. "One bad among good" shows that
    // a single wrong id refuses the whole request, and gid followed by ",," yields empty entries
    // beside a valid one.
    const Refused refused[] = {
        {"another user", body(gid, demo2->uid(), message(bad), demo2->uid())},
        {"not a member", body(QStringLiteral("999999"), QString(), message(bad))},
        {"not a friend", body(QString(), QStringLiteral("999999"), message(bad))},
        {"one bad among good", body(gid + QStringLiteral(",999999"), demo2->uid(), message(bad))},
        {"no recipient", body(QString(), QString(), message(bad))},
        {"not JSON", body(gid, demo2->uid(), QStringLiteral("{txt"))},
        {"not a text", body(gid, demo2->uid(), message(bad, 6))},
        {"an empty text", body(gid, demo2->uid(), message(QStringLiteral("  ")))},
        {"an empty id", body(gid + QStringLiteral(",,"), demo2->uid(), message(bad))},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.why);
        EXPECT_FALSE(demo1->post("/api/msg/transfer", r.body).ok);
    }

    const QString txt = QStringLiteral("周五下午三点开会 mass");
    const auto reply = demo1->post("/api/msg/transfer", body(gid, demo2->uid(), message(txt)));
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(reply.data.toMap().value(QStringLiteral("result")).toString(), QStringLiteral("1"));
    // demo2 is reached twice, once through the group and once by name, so two copies are right.
    // demo1's own link gets the same two.
    ASSERT_TRUE(testsupport::waitUntil([&] { return chatsWith(*peer, txt).size() == 2; }, 10000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return chatsWith(*own, txt).size() == 2; }, 10000));
    // Checked only once the accepted chats are in; an empty list straight after the refusals would
    // prove little.
    EXPECT_TRUE(chatsWith(*peer, bad).isEmpty());
    QSet<qint64> types;
    for (const QJsonObject& p : chatsWith(*peer, txt)) {
        EXPECT_EQ(p.value("fid").toString(), demo1->uid());
        EXPECT_GT(p.value("seq").toInteger(), 0);
        types.insert(p.value("type").toInteger());
        if (p.value("type").toInteger() == 2) {
            EXPECT_EQ(p.value("gId").toString(), gid);
        }
    }
    // With two chats received, the set {0, 2} means exactly one one-to-one copy and one group
    // copy.
    EXPECT_EQ(types, (QSet<qint64>{0, 2}));

    // The same request again: nothing new.
    ASSERT_TRUE(demo1->post("/api/msg/transfer", body(gid, demo2->uid(), message(txt))).ok);
    // A marker with an fp of its own ("f2"), sent after the repeat. Once it has arrived, a count
    // still at 2 shows that the repeat, though answered ok, delivered nothing.
    const QString later = QStringLiteral("later");
    ASSERT_TRUE(demo1->post("/api/msg/transfer", body(QString(), demo2->uid(), message(later, 5, QStringLiteral("f2")))).ok);
    ASSERT_TRUE(testsupport::waitUntil([&] { return chatsWith(*peer, later).size() == 1; }, 10000));
    EXPECT_EQ(chatsWith(*peer, txt).size(), 2);
}

}  // namespace
