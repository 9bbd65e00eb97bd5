// Who may recall a group message at the local server: its sender, the group's owner and the
// group's administrators (the owner's messages included), as the client accepts it; nobody else,
// and no message of another conversation.
#include "support/DevServer.h"
#include "transport/RawImClient.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <map>
#include <memory>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_recall_rule {

namespace {

// The seeded group demo1 owns: lina and zhangwei administer it, demo2 and chenjing are members.
const QString kGroup = QStringLiteral("1000000000000001");

class RecallRuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorText().toStdString();
        ASSERT_TRUE(control.open(server.imAddress()));
        for (const char* name : {"demo1", "lina", "zhangwei", "demo2", "chenjing", "wangfang"}) {
            const QJsonObject r = control.control({{"session", name}});
            auto link = std::make_unique<RawImClient>();
            ASSERT_TRUE(link->open(server.imAddress()));
            ASSERT_EQ(link->signIn(r.value("uid").toString(), r.value("token").toString()), 200) << name;
            uids[name] = r.value("uid").toString();
            links[name] = std::move(link);
        }
    }

    QString send(const char* who, QJsonObject fields) {
        const QString fp = QStringLiteral("r-%1").arg(++sent);
        QJsonObject p{{"route", "2"}, {"type", 2}, {"msgType", 5}, {"gId", kGroup}, {"tid", kGroup},
                      {"txt", fp}, {"fp", fp}, {"time", 1700000000000LL + sent}};
        for (auto it = fields.begin(); it != fields.end(); ++it) p.insert(it.key(), it.value());
        links.at(who)->send(p);
        return fp;
    }
    // Whether the observer (an ordinary member who takes no part) received the packet `who`
    // sent; a marker sent after it on the same link tells when to stop waiting (the server handles
    // one link's packets in order, and different links' in any order).
    bool relayed(const QString& fp, const char* who) {
        const QString marker = send(who, {});
        EXPECT_TRUE(links.at("wangfang")->waitFor([&](const QJsonObject& p) { return p.value("fp").toString() == marker; }));
        return links.at("wangfang")->countFp(fp) > 0;
    }

    testsupport::DevServer server{testsupport::DevServer::Options{
        .seedDemo = true, .smsCode = {}, .writeClientConfig = false, .testEndpoints = true,
        .extraArgs = {QStringLiteral("--seed-demo-friends"), QStringLiteral("--seed-demo-groups")}}};
    RawImClient control;
    std::map<std::string, std::unique_ptr<RawImClient>> links;
    std::map<std::string, QString> uids;
    int sent = 0;
};

TEST_F(RecallRuleTest, TheSenderTheOwnerAndTheAdministratorsRecall) {
    const struct {
        const char* name;
        const char* author;
        const char* recaller;
        bool relayed;
    } cases[] = {
        {"a member, its own", "demo2", "demo2", true},
        {"a member, another member's", "chenjing", "demo2", false},
        {"a member, an administrator's", "lina", "demo2", false},
        {"a member, the owner's", "demo1", "demo2", false},
        {"an administrator, a member's", "demo2", "lina", true},
        {"an administrator, the owner's", "demo1", "lina", true},
        {"an administrator, another administrator's", "zhangwei", "lina", true},
        {"the owner, an administrator's", "lina", "demo1", true},
        {"the owner, a member's", "chenjing", "demo1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString original = send(c.author, {});
        ASSERT_TRUE(relayed(original, c.author));
        const QString recall = send(c.recaller, {{"msgType", 98}, {"sourceFp", original}});
        EXPECT_EQ(relayed(recall, c.recaller), c.relayed);
    }
    // A message of another conversation is no group message to recall, whoever asks.
    const QString direct = QStringLiteral("r-direct");
    links.at("demo2")->send(QJsonObject{{"route", "2"}, {"type", 0}, {"msgType", 5}, {"tid", uids.at("demo1")},
                                        {"txt", "x"}, {"fp", direct}, {"time", 1700000000000LL}});
    ASSERT_TRUE(links.at("demo1")->waitFor([&](const QJsonObject& p) { return p.value("fp").toString() == direct; }));
    EXPECT_FALSE(relayed(send("demo1", {{"msgType", 98}, {"sourceFp", direct}}), "demo1"));
}

}  // namespace

}  // namespace test_recall_rule
