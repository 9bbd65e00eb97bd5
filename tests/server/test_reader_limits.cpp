// The readers of server data (app config, update notice, server list, reply envelope) with
// numbers out of range and with long texts in the log.
#include "ServerTestEnv.h"
#include "foundation/QX_DES3.h"
#include "server/IPServer.h"
#include "server/QX_HttpRestHelper.h"
#include "server/ServerConfigFlow.h"
#include "server/ServerConfigInfo.h"
#include "server/UpdateNotice.h"
#include "support/TestSupport.h"
#include "support/Wait.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Held as qint64 because the keep-alive cases compare it with 64-bit milliseconds. The cases on
// int fields narrow it with int(kMaxInt), which loses nothing.
constexpr qint64 kMaxInt = std::numeric_limits<int>::max();
constexpr int kMinInt = std::numeric_limits<int>::min();
constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
const double kNaN = std::nan("");

class ReaderLimitsTest : public ::testing::Test {
protected:
    // One key and vector are in place before a test body enciphers anything, so enciphered() and
    // the reader of the same test work under one configuration.
    void SetUp() override {
        ClientConfig c;
        c.signingKey = QStringLiteral("k").repeated(32);
        c.cipherIv = "87654321";
        ClientConfig::install(c);
    }
    // The installed configuration outlives the fixture object, so a default one replaces it and
    // this key does not reach later tests in the process.
    void TearDown() override { ClientConfig::install(ClientConfig()); }

    static QByteArray envelope(const QVariantMap& map) {
        return QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact);
    }
    static QString enciphered(const QByteArray& json) { return QX_DES3::encryptWithText(QString::fromUtf8(json)); }

    testsupport::ScopedDataDir dataDir_;
};

// Seconds are cut to a whole number before the multiplication, so 1.9 gives 1000 and not 1900. The
// product is then held to the int range: 2147483 s gives 2147483000 ms, which still fits under
// 2147483647, while 2147484 s would give 2147484000 and is clamped. Less than one whole second,
// NaN, null or unreadable text gives no interval.
TEST_F(ReaderLimitsTest, KeepAliveSecondsBecomeMillisecondsWithinTheIntRange) {
    const struct {
        const char* name;
        QVariant keepalive;
        std::optional<qint64> ms;
    } cases[] = {
        {"30", 30, 30000},
        {"text 45", "45", 45000},
        {"fraction", 1.9, 1000},
        {"flag", true, 1000},
        {"0", 0, std::nullopt},
        {"negative", -5, std::nullopt},
        {"not a number", "abc", std::nullopt},
        {"null", QVariant::fromValue(nullptr), std::nullopt},
        {"absent", QVariant(), std::nullopt},
        {"1e300", 1e300, kMaxInt},
        {"-1e300", -1e300, std::nullopt},
        {"NaN", kNaN, std::nullopt},
        {"text beyond 64 bits", "99999999999999999999", kMaxInt},
        {"2^63 - 1", kMax64, kMaxInt},
        {"just fits", 2147483, 2147483000},
        {"just beyond", 2147484, kMaxInt},
    };
    for (const auto& c : cases) {
        QVariantMap reply{{"apiUrl", "http://x"}};
        // An invalid QVariant leaves the key out of the reply. The "null" case holds a valid
        // QVariant around nullptr, so there the key is present with a null value.
        if (c.keepalive.isValid()) reply.insert("keepalive", c.keepalive);
        EXPECT_EQ(ServerConfigFlow::keepAliveInterval(reply), c.ms) << c.name;
    }
}

TEST_F(ReaderLimitsTest, AppConfigKeepAliveBeyondRangeReachesTheHookClamped) {
    // A reply with "keepalive" far beyond 64 bits once gave a negative interval.
    const QByteArray config = R"({"apiUrl":"http://x","keepalive":"99999999999999999999","versionStatus":1e300})";
    // The reply has two layers: the config is enciphered to text, and that text becomes "data" of
    // a plain envelope with status 200.
    servertest::CapturingServer raw(envelope({{"status", 200}, {"data", enciphered(config)}}));
    auto ip = std::make_shared<IPServer>();
    ip->BASE_URL = raw.base();
    HttpServiceManager manager;
    servertest::RecordingToasts toasts;
    QX_HttpRestHelper helper(&toasts, ip, &manager);
    QList<qint64> keepAlive;
    QList<UpdateNotice> notices;
    ServerConfigFlow::Hooks hooks;
    hooks.setKeepAliveInterval = [&keepAlive](qint64 ms) { keepAlive.append(ms); };
    hooks.showUpdateNotice = [&notices](const UpdateNotice& n) { notices.append(n); };
    ServerConfigFlow flow(ip, &helper, hooks);
    std::optional<bool> applied;
    flow.appVersionUpdate([&applied](bool a) { applied = a; });
    ASSERT_TRUE(testsupport::waitUntil([&applied] { return applied.has_value(); }));
    EXPECT_TRUE(*applied);
    // Comparing with a one-element list checks the value and also that the hook ran once.
    EXPECT_EQ(keepAlive, QList<qint64>{kMaxInt});
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().versionStatus, kMaxInt);
}

// The status is cut to an int and a result of 0 means no notice, so 0.5 gives none while -1e300
// clamps to the lowest int and still gives one. A flag is not taken as a number here, unlike in
// the keep-alive reading, where true counts as 1.
TEST_F(ReaderLimitsTest, UpdateNoticeStatusClamps) {
    const struct {
        const char* name;
        QVariant status;
        std::optional<int> versionStatus;
    } cases[] = {
        {"2", 2, 2},
        {"1e300", 1e300, int(kMaxInt)},
        {"-1e300", -1e300, kMinInt},
        {"1e19", 1e19, int(kMaxInt)},
        {"NaN", kNaN, std::nullopt},
        {"text beyond int", "99999999999", int(kMaxInt)},
        {"fraction below one", 0.5, std::nullopt},
        {"flag", true, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto n = UpdateNotice::fromAppConfig({{"versionStatus", c.status}});
        // Both sides must agree on presence first; after that, a present notice guarantees that
        // dereferencing the expected status is valid.
        ASSERT_EQ(n.has_value(), c.versionStatus.has_value()) << c.name;
        if (n) {
            EXPECT_EQ(n->versionStatus, *c.versionStatus) << c.name;
        }
    }
}

// The flag is on for any value whose integer reading is not 0. So 0.4 is cut to 0 and reads as
// off, NaN is off, and -1e300 is on because its clamped value is negative, not zero.
TEST_F(ReaderLimitsTest, AppConfigIntegersClamp) {
    const struct {
        QVariant value;
        bool useMobileRegister;
    } cases[] = {{1e300, true}, {-1e300, true}, {kNaN, false}, {0.4, false}, {"0", false}, {"7", true}};
    for (const auto& c : cases) {
        IPServer ip;
        ip.configureDefaultInfo(QVariantMap{{"useMobileRegister", c.value}});
        EXPECT_EQ(ip.useMobileRegister, c.useMobileRegister) << c.value.toString().toStdString();
    }
}

// Versions use the 64-bit range, so 18446744073709551615, which is 2^64 - 1, ends at the highest
// qint64. An object as version reads as 0 and the list is still accepted.
TEST_F(ReaderLimitsTest, ServerListVersionClamps) {
    const struct {
        const char* json;
        qint64 version;
    } cases[] = {
        {R"({"version":1e300})", kMax64},
        {R"({"version":-1e300})", std::numeric_limits<qint64>::min()},
        {R"({"version":18446744073709551615})", kMax64},
        {R"({"version":"99999999999999999999"})", kMax64},
        {R"({"version":7})", 7},
        {R"({"version":{"a":1}})", 0},
    };
    for (const auto& c : cases) {
        // The parse result is dereferenced unchecked, so each text in the table has to be valid
        // JSON.
        const auto list = NetWorkingConfigInfo::fromJson(*Json::parse(c.json));
        ASSERT_TRUE(list) << c.json;
        EXPECT_EQ(list->version, c.version) << c.json;
    }
}

// Success needs a numeric 200: 200.0 passes, the text "200" does not. A missing "data" and a null
// one are separate kinds because the client variants treat them differently. Deciphering is not
// enough for a payload: the text must also hold an object or array, so the enciphered JSON string
// "x" counts as undecipherable.
TEST_F(ReaderLimitsTest, ReplyEnvelopeReadings) {
    using Kind = QX_HttpRestHelper::ReplyReading::Kind;
    const struct {
        const char* name;
        QByteArray bytes;
        Kind kind;
        QString msg;
    } cases[] = {
        {"not JSON", "<html>", Kind::NotSuccess, ""},
        {"an array", "[1]", Kind::NotSuccess, ""},
        {"status as text", envelope({{"status", "200"}, {"msg", "m"}}), Kind::NotSuccess, "m"},
        {"status 1e300", R"({"status":1e300,"msg":7})", Kind::NotSuccess, "7"},
        {"no data", R"({"status":200})", Kind::NoData, ""},
        {"null data", R"({"status":200.0,"data":null})", Kind::NullData, ""},
        {"data not text", R"({"status":200,"data":{"a":1}})", Kind::Undecipherable, ""},
        {"data not enciphered", R"({"status":200,"data":"abc"})", Kind::Undecipherable, ""},
        {"data enciphered text", envelope({{"status", 200}, {"data", enciphered("\"x\"")}}), Kind::Undecipherable, ""},
        {"data enciphered object", envelope({{"status", 200}, {"data", enciphered(R"({"n":1e300})")}}), Kind::Payload, ""},
    };
    for (const auto& c : cases) {
        const auto r = QX_HttpRestHelper::readReply(c.bytes);
        EXPECT_EQ(r.kind, c.kind) << c.name;
        EXPECT_EQ(r.msg, c.msg) << c.name;
    }
    const auto payload = QX_HttpRestHelper::readReply(envelope({{"status", 200}, {"data", enciphered(R"([1,2])")}}));
    EXPECT_EQ(payload.payload, QVariant(QVariantList{1, 2}));
}

TEST_F(ReaderLimitsTest, LongAppConfigIsCutInTheLog) {
    const QString longText = QStringLiteral("y").repeated(300000);
    const QByteArray config = envelope({{"apiUrl", "http://x"}, {"iosUpdateContent", longText}});
    servertest::CapturingServer raw(envelope({{"status", 200}, {"data", enciphered(config)}}));
    auto ip = std::make_shared<IPServer>();
    ip->BASE_URL = raw.base();
    HttpServiceManager manager;
    // The helper gets no toast receiver here, so this success path has to work with a null one.
    QX_HttpRestHelper helper(nullptr, ip, &manager);
    testsupport::LogCapture log;
    std::optional<bool> ok;
    helper.appConfigCheckToServer({}, [&ok](bool success, const QVariantMap&) { ok = success; });
    ASSERT_TRUE(testsupport::waitUntil([&ok] { return ok.has_value(); }));
    EXPECT_TRUE(*ok);
    // Shows that the reply was logged at all; with an empty log the absence and size checks below
    // would pass for nothing.
    EXPECT_TRUE(log.contains(QStringLiteral("版本升级")));
    EXPECT_FALSE(log.contains(longText));
    EXPECT_LT(log.all().size(), 20000);
    EXPECT_TRUE(log.all().contains(QStringLiteral(" chars)")));
}

}  // namespace
