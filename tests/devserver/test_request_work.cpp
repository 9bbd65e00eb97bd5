// The work one REST request may make the server do: messages are found by number through an
// index, so that 200 numbers out of a million stored messages come back at once, and a request
// whose database work goes past its budget is stopped and answered "busy" while the next request
// is served.
#include "server/ClientConfig.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/DevUser.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using testsupport::DevUser;

class RequestWork : public ::testing::Test {
protected:
    void SetUp() override { SecretStore::setShared(std::make_shared<MemorySecretStore>()); }
    void TearDown() override { SecretStore::setShared(nullptr); }

    static void install(testsupport::DevServer& server) {
        const auto loaded = ClientConfig::load(server.clientConfigPath());
        ASSERT_TRUE(loaded.config.has_value());
        ClientConfig::install(*loaded.config);
    }
};

TEST_F(RequestWork, TwoHundredNumbersOfAMillionMessagesComeBackAtOnce) {
    testsupport::DevServer server{testsupport::DevServer::Options{.seedDemo = true, .smsCode = {},
                                                                  .writeClientConfig = true, .testEndpoints = true,
                                                                  .extraArgs = {}}};
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    install(server);
    QString pair;
    {
        auto demo1 = DevUser::signIn(server, QStringLiteral("demo1"));
        auto demo2 = DevUser::signIn(server, QStringLiteral("demo2"));
        const qint64 a = demo1->uid().toLongLong(), b = demo2->uid().toLongLong();
        pair = QStringLiteral("%1_%2").arg(std::min(a, b)).arg(std::max(a, b));
    }
    // A million messages of one conversation, written while the server is stopped.
    server.stop();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QDir(server.dataDir()).filePath("devserver.db").toUtf8().constData(), &db), SQLITE_OK);
    const QByteArray fill =
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)"
        " INSERT INTO im_messages (conv, seq, from_uid, fp, route, json, time)"
        " SELECT 'u:" + pair.toUtf8() + "', i, 100001, 'bulk-' || i, '2',"
        " '{\"msgType\":5,\"type\":0,\"txt\":\"m' || i || '\",\"seq\":' || i || '}', i FROM n;"
        "INSERT OR REPLACE INTO im_seq (conv, seq) VALUES ('u:" + pair.toUtf8() + "', 1000000);"
        "COMMIT;";
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, fill.constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_close(db);
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    auto demo1 = DevUser::signIn(server, QStringLiteral("demo1"));

    QStringList numbers;
    for (int i = 0; i < 200; ++i) numbers << QString::number(1 + i * 4999);
    qint64 best = std::numeric_limits<qint64>::max();
    for (int attempt = 0; attempt < 3; ++attempt) {
        QElapsedTimer took;
        took.start();
        const auto reply = demo1->post("api/msg/queryMsgBySeq", {{"chatType", 0}, {"gId", pair}, {"seqs", numbers.join(',')}});
        best = std::min(best, took.elapsed());
        ASSERT_TRUE(reply.ok);
        const QVariantList messages = reply.data.toList();
        ASSERT_EQ(messages.size(), 200);
        EXPECT_EQ(messages.last().toMap().value("txt").toString(), QStringLiteral("m%1").arg(1 + 199 * 4999));
    }
    // Best of three, the round trip, signing and deciphering included: well under 50 ms on an idle
    // machine. The bound only catches a read that scans the conversation per number (seconds), so
    // that a loaded machine does not fail it.
    EXPECT_LT(best, 2000);
}

TEST_F(RequestWork, ARequestPastItsWorkIsStoppedAndTheNextServed) {
    testsupport::DevServer server{testsupport::DevServer::Options{
        .seedDemo = true, .smsCode = {}, .writeClientConfig = true, .testEndpoints = true,
        .extraArgs = {"--http-request-work", "20"}}};
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    install(server);
    auto demo1 = DevUser::signIn(server, QStringLiteral("demo1"));
    const auto endless = demo1->post("api/dev/endlessWork", {});
    EXPECT_FALSE(endless.ok);
    EXPECT_TRUE(demo1->toasts.shown.contains(QStringLiteral("服务器繁忙，请稍后再试"))) << demo1->toasts.shown.join('|').toStdString();
    const auto next = demo1->post("api/dev/whoami", {{"after", "endless"}});
    ASSERT_TRUE(next.ok);
    EXPECT_EQ(next.data.toMap().value("body").toMap().value("after"), "endless");
    // The budget is the request's own: the next request reads as much as it needs.
    const auto groups = demo1->post("api/auth/getGroupInfoList", {{"userUid", demo1->uid()}});
    ASSERT_TRUE(groups.ok);
    EXPECT_EQ(groups.data.toList().size(), 1);
}

}  // namespace
