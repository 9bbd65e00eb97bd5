// The REST client against the running local server.
#include "ServerTestEnv.h"
#include "server/HttpServiceManager.h"
#include "server/IPServer.h"
#include "server/LegacyEnvelope.h"
#include "server/LocalizedText.h"
#include "server/QX_HttpRestHelper.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <thread>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_rest_client {

namespace {

using servertest::RecordingToasts;
using testsupport::waitUntil;

// The order matters: the table tests run an int from 0 to 3, cast it to this type and use the same
// number as index into the per-variant arrays of ReplyCase.
enum class Variant { Standard, Quiet, Config, Data };
const char* variantName(Variant v) {
    switch (v) {
    case Variant::Standard: return "standard";
    case Variant::Quiet: return "quiet";
    case Variant::Config: return "config";
    case Variant::Data: return "data";
    }
    // Reached just for a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new enumerator lacks a case.
    return "";
}

// calls tells a completion that has not come (0) from one that failed (ok false), and a single
// completion from a repeated one.
struct Outcome {
    int calls = 0;
    bool ok = false;
    QVariant object;
};

class RestClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_ = servertest::installServerConfig();
        ip_ = std::make_shared<IPServer>();
        ip_->BASE_URL = servertest::server().httpBase();
        // The callback reads user_ whenever the manager asks for the user, so a sign-in in the
        // middle of a test takes effect without building a new manager or helper.
        manager_ = std::make_unique<HttpServiceManager>([this] { return user_; });
        helper_ = std::make_unique<QX_HttpRestHelper>(&toasts_, ip_, manager_.get());
    }

    // Turns the asynchronous request into a call that returns its result. The Outcome is shared
    // with the callback, so a reply that arrives after the wait has given up still writes to a
    // live object. After a timeout the caller gets calls 0 and ok false.
    Outcome post(Variant v, const QString& path, const QVariantMap& params) {
        auto out = std::make_shared<Outcome>();
        auto done = [out](bool ok, const QVariant& object) {
            ++out->calls;
            out->ok = ok;
            out->object = object;
        };
        switch (v) {
        case Variant::Standard: helper_->post_interface(path, params, done); break;
        case Variant::Quiet: helper_->post_interface_not_alert(path, params, done); break;
        case Variant::Config: helper_->post_config(path, params, done); break;
        case Variant::Data: helper_->post_data(path, params, done); break;
        }
        // An ASSERT is not possible in a function that returns a value, so a timeout is recorded
        // here and the test goes on with the empty outcome.
        EXPECT_TRUE(waitUntil([out] { return out->calls > 0; })) << path.toStdString();
        return *out;
    }

    // Signs demo1 in through the test endpoint; the user the manager names from then on.
    void signIn(const QString& account = QStringLiteral("demo1")) {
        const Outcome o = post(Variant::Standard, "api/dev/session", {{"account", account}});
        // A failure here leaves signIn alone and not the calling test; user_ then stays what it
        // was.
        ASSERT_TRUE(o.ok);
        // A new object for each sign-in, not a change to the old one: pointers kept from an
        // earlier sign-in go on naming the earlier user, which the test with several threads
        // relies on.
        user_ = std::make_shared<IMLoginUser>();
        user_->userUid = o.object.toMap().value("userUid").toLongLong();
        user_->accessToken = o.object.toMap().value("accessToken").toString();
    }

    testsupport::ScopedDataDir dataDir_;
    ClientConfig config_;
    std::shared_ptr<IPServer> ip_;
    // Null means signed out. Declared before manager_, whose callback reads it, so it is destroyed
    // after the manager.
    IMLoginUserPtr user_;
    std::unique_ptr<HttpServiceManager> manager_;
    RecordingToasts toasts_;
    // Declared last and so destroyed first, before the manager and the toasts whose addresses it
    // was given.
    std::unique_ptr<QX_HttpRestHelper> helper_;
};

TEST_F(RestClientTest, SignedOutRequestIsAcceptedWithTheCommonBodyKeys) {
    const Outcome o = post(Variant::Standard, "api/dev/echo", {{"k", "v"}});
    ASSERT_TRUE(o.ok);
    const QVariantMap body = o.object.toMap().value("body").toMap();
    EXPECT_EQ(body.value("modleType"), "iOS");
    EXPECT_EQ(body.value("accessToken"), "");
    EXPECT_EQ(body.value("loginId"), "");
    EXPECT_EQ(body.value("k"), "v");
    // Passes when the echoed userUid is missing or null, the two ways in which the server may say
    // that it saw no user.
    EXPECT_FALSE(o.object.toMap().value("userUid").isValid() && !o.object.toMap().value("userUid").isNull());
}

TEST_F(RestClientTest, SignedInRequestIsAcceptedForTheUser) {
    signIn();
    const Outcome o = post(Variant::Standard, "api/dev/whoami", {});
    ASSERT_TRUE(o.ok) << toasts_.events.join('|').toStdString();
    const QVariantMap reply = o.object.toMap();
    EXPECT_EQ(reply.value("userUid").toLongLong(), user_->userUid.value_or(0));
    EXPECT_EQ(reply.value("body").toMap().value("loginId"), user_->userUidText());
    EXPECT_EQ(reply.value("body").toMap().value("accessToken"), user_->accessToken);
}

TEST_F(RestClientTest, RequestsFromSeveralThreadsCarryTheirOwnUser) {
    // Two signed-in users, each with its own manager and client; requests are made at the same
    // time from worker threads.
    QList<IMLoginUserPtr> users;
    for (const char* account : {"demo1", "demo2"}) {
        signIn(account);
        users << user_;
    }
    // The helpers get plain addresses of the managers. Each manager is a separate heap object, so
    // those addresses stay valid when the vector grows and moves its elements.
    std::vector<std::unique_ptr<HttpServiceManager>> managers;
    std::vector<std::unique_ptr<QX_HttpRestHelper>> helpers;
    for (const IMLoginUserPtr& u : users) {
        // The user is captured by value. Reading the fixture's user_ instead would give both
        // managers demo2, the last one signed in.
        managers.push_back(std::make_unique<HttpServiceManager>([u] { return u; }));
        helpers.push_back(std::make_unique<QX_HttpRestHelper>(&toasts_, ip_, managers.back().get()));
    }
    constexpr int kRequests = 16;
    struct Seen {
        int index;
        bool ok;
        qint64 uid;
    };
    auto seen = std::make_shared<QList<Seen>>();
    std::vector<std::thread> threads;
    for (int i = 0; i < kRequests; ++i) {
        // Even requests go through the first client and odd ones through the second. Request 5
        // uses helpers[1], so its reply must carry demo2's id; the loop at the end derives the
        // expected user from the same remainder.
        threads.emplace_back([i, seen, helper = helpers[i % 2].get()] {
            helper->post_interface("api/dev/echo", {{"i", i}}, [i, seen](bool ok, const QVariant& o) {
                seen->append({i, ok, o.toMap().value("userUid").toLongLong()});  // main thread
            });
        });
    }
    // Joining ends the making of requests, not the requests themselves. The replies are delivered
    // while the main thread waits below, and so the list needs no lock.
    for (std::thread& t : threads) t.join();
    ASSERT_TRUE(waitUntil([seen] { return seen->size() == kRequests; }));
    for (const Seen& r : *seen) {
        EXPECT_TRUE(r.ok) << r.index;
        EXPECT_EQ(r.uid, users[r.index % 2]->userUid.value_or(0)) << r.index;
    }
}

TEST_F(RestClientTest, TokenOfAnotherUserIsRefused) {
    signIn();
    // The manager's callback returns this same object, so the next request carries the raised id
    // together with the unchanged token.
    user_->userUid = user_->userUid.value_or(0) + 1;  // demo1's token under another id
    const Outcome o = post(Variant::Standard, "api/dev/whoami", {});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.object.toMap(), QVariantMap());
    ASSERT_EQ(toasts_.shown().size(), 1);
    EXPECT_TRUE(toasts_.shown().first().startsWith("warn:"));
}

TEST_F(RestClientTest, WrongSignatureIsRejectedAndReportedAsFailure) {
    // Only the key's content differs, its length stays 32, so the refusal comes from a signature
    // that does not match. The right configuration is put back as soon as post() has returned.
    ClientConfig wrong = config_;
    wrong.signingKey = QStringLiteral("Z").repeated(32);
    ClientConfig::install(wrong);
    const Outcome o = post(Variant::Standard, "api/dev/echo", {});
    ClientConfig::install(config_);
    EXPECT_EQ(o.calls, 1);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(toasts_.shown(), QStringList{"warn:签名校验失败"});
}

// On equal keys the caller's value wins over the common one in the body. The server still accepts
// the request, so the replacement happens without spoiling the signature.
TEST_F(RestClientTest, CallerKeysReplaceTheCommonOnes) {
    const Outcome o = post(Variant::Standard, "api/dev/echo", {{"accessToken", "mine"}, {"modleType", "X"}});
    ASSERT_TRUE(o.ok);
    const QVariantMap body = o.object.toMap().value("body").toMap();
    EXPECT_EQ(body.value("accessToken"), "mine");
    EXPECT_EQ(body.value("modleType"), "X");
}

struct ReplyCase {
    const char* name;
    QVariantMap reply;          // body of api/dev/reply
    bool ok[4];                 // standard, quiet, config, data
    QVariant object;            // the object on success
    QStringList toasts[4];      // toasts shown (warn/error), per variant
};

// Runs each reply through the four variants. Status 200 without data is a success for the standard
// variant alone; null or unreadable data fails for all four without a toast. A server message is
// shown by the three variants other than the quiet one, except a parameter check message, which
// none of them shows.
TEST_F(RestClientTest, CompletionsByVariantAndReply) {
    const QVariantMap payload{{"a", 1}, {"t", "文本"}};
    const QVariantList array{1, "two"};
    const QVariant empty = QVariantMap();
    const QStringList none;
    const std::vector<ReplyCase> cases{
        {"object payload", {{"replyStatus", 200}, {"replyPayload", payload}}, {true, true, true, true}, payload,
         {none, none, none, none}},
        {"array payload", {{"replyStatus", 200}, {"replyPayload", array}}, {true, true, true, true}, array,
         {none, none, none, none}},
        {"null data", {{"replyStatus", 200}, {"replyRawData", QVariant::fromValue(nullptr)}},
         {false, false, false, false}, empty, {none, none, none, none}},
        {"no data", {{"replyStatus", 200}}, {true, false, false, false}, empty, {none, none, none, none}},
        {"undecipherable data", {{"replyStatus", 200}, {"replyRawData", "bm90IGNpcGhlcg=="}},
         {false, false, false, false}, empty, {none, none, none, none}},
        {"data that is not Base64", {{"replyStatus", 200}, {"replyRawData", "@@@"}}, {false, false, false, false},
         empty, {none, none, none, none}},
        {"data of a number", {{"replyStatus", 200}, {"replyRawData", 5}}, {false, false, false, false}, empty,
         {none, none, none, none}},
        {"status as text", {{"replyStatus", "200"}, {"replyMsg", "失败了"}, {"replyPayload", payload}},
         {false, false, false, false}, empty, {{"warn:失败了"}, none, {"warn:失败了"}, {"warn:失败了"}}},
        {"no status", {{"replyPayload", payload}}, {false, false, false, false}, empty, {none, none, none, none}},
        {"server message", {{"replyStatus", 400}, {"replyMsg", "余额不足"}}, {false, false, false, false}, empty,
         {{"warn:余额不足"}, none, {"warn:余额不足"}, {"warn:余额不足"}}},
        {"parameter check message", {{"replyStatus", 500}, {"replyMsg", "参数校验失败: uid"}},
         {false, false, false, false}, empty, {none, none, none, none}},
        {"reply not JSON", {{"replyNotJson", true}}, {false, false, false, false}, empty, {none, none, none, none}},
    };
    for (const ReplyCase& c : cases) {
        for (int v = 0; v < 4; ++v) {
            // Cleared for each run, because the last check looks at the first event and would
            // otherwise see one from the run before.
            toasts_.events.clear();
            const Outcome o = post(static_cast<Variant>(v), "api/dev/reply", c.reply);
            const std::string label = std::string(c.name) + " / " + variantName(static_cast<Variant>(v));
            EXPECT_EQ(o.calls, 1) << label;
            EXPECT_EQ(o.ok, c.ok[v]) << label;
            // A failed completion still hands over an empty map, not an invalid value, whatever
            // the variant.
            EXPECT_EQ(o.object, o.ok ? c.object : empty) << label;
            EXPECT_EQ(toasts_.shown(), c.toasts[v]) << label;
            // Every variant but the quiet one clears the window's toast when a reply arrives.
            EXPECT_EQ(toasts_.events.value(0) == "remove", static_cast<Variant>(v) != Variant::Quiet) << label;
        }
    }
}

// With HTTP status 500 just the standard variant speaks: it first clears the window's toast and
// then shows one error. The other three complete with failure and show nothing.
TEST_F(RestClientTest, FailedRequestByVariant) {
    // An HTTP error status: the request did not arrive as a reply.
    for (int v = 0; v < 4; ++v) {
        toasts_.events.clear();
        const Outcome o = post(static_cast<Variant>(v), "api/dev/reply", {{"httpStatus", 500}});
        const std::string label = variantName(static_cast<Variant>(v));
        EXPECT_EQ(o.calls, 1) << label;
        EXPECT_FALSE(o.ok) << label;
        const QStringList shown = toasts_.shown();
        if (static_cast<Variant>(v) == Variant::Standard) {
            ASSERT_EQ(shown.size(), 1) << label;
            EXPECT_TRUE(shown.first().startsWith("error:")) << label;
            EXPECT_EQ(toasts_.events.first(), "remove");
        } else {
            EXPECT_TRUE(shown.isEmpty()) << label;
        }
    }
}

TEST_F(RestClientTest, QuietVariantShowsTheUnreachableServerError) {
    // Changes one key and returns the others as they are. The lookup is shared by the whole
    // process, so it is taken out again right after the request.
    LocalizedText::setLookup([](const QString& key) {
        return key == u"无法连接服务器" ? QStringLiteral("Connection refused") : key;
    });
    // Nothing answers on this port, so the request fails before there is any HTTP status. That is
    // the case in which the quiet variant does show an error, unlike the status 500 above.
    ip_->BASE_URL = QStringLiteral("http://127.0.0.1:1");
    const Outcome o = post(Variant::Quiet, "api/dev/echo", {});
    LocalizedText::setLookup(nullptr);
    EXPECT_FALSE(o.ok);
    ASSERT_EQ(toasts_.shown().size(), 1);
    EXPECT_TRUE(toasts_.shown().first().contains("Connection refused"));
}

TEST_F(RestClientTest, MuteSendsItsFlagAsTextAndItsTypeAsANumber) {
    servertest::CapturingServer server(R"({"status":200})");
    ip_->BASE_URL = server.base();
    std::optional<bool> result;
    helper_->submitMuteInfoToServer("100001", "g1", 3, false, [&result](bool ok) { result = ok; });
    ASSERT_TRUE(waitUntil([&result] { return result.has_value(); }));
    EXPECT_TRUE(*result);  // status 200 without data: the standard variant's success
    const QByteArray req = server.requests();
    EXPECT_TRUE(req.startsWith("POST /api/msg/setMuteInfo ")) << req.left(60).constData();
    // The body starts after the blank line that ends the headers; the 4 skips its two CR LF pairs.
    // Qt reads a whole JSON number as LongLong, so the type check below tells 3 from the text "3".
    const QVariantMap body = QJsonDocument::fromJson(req.mid(req.indexOf("\r\n\r\n") + 4)).toVariant().toMap();
    EXPECT_EQ(body.value("mute"), "false");
    EXPECT_EQ(body.value("type").typeId(), QMetaType::LongLong);
    EXPECT_EQ(body.value("type").toInt(), 3);
    EXPECT_EQ(body.value("userUid"), "100001");
    EXPECT_EQ(body.value("gId"), "g1");
    EXPECT_EQ(body.value("modleType"), "iOS");
}

TEST_F(RestClientTest, WithoutABaseAddressTheRequestFails) {
    // The address is base, slash, path, so an empty base leaves "/api/x", which has no host. The
    // request must still complete, once and with failure.
    ip_->BASE_URL.clear();
    EXPECT_EQ(helper_->requestUrl("api/x"), "/api/x");
    const Outcome o = post(Variant::Standard, "api/x", {});
    EXPECT_EQ(o.calls, 1);
    EXPECT_FALSE(o.ok);
}

TEST_F(RestClientTest, PathWithALeadingSlashGivesADoubleSlash) {
    // The slash between base and path is added without looking at the path, hence the two in a
    // row.
    EXPECT_EQ(helper_->requestUrl("/api/msg/transfer"), servertest::server().httpBase() + "//api/msg/transfer");
    // The local server answers such a path.
    const Outcome o = post(Variant::Standard, "/api/dev/slashEcho", {});
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.object.toMap().value("path"), "/api/dev/slashEcho");
}

TEST_F(RestClientTest, ReplyAfterTheClientIsGoneStillCompletes) {
    auto out = std::make_shared<Outcome>();
    helper_->post_interface("api/dev/echo", {}, [out](bool ok, const QVariant&) {
        ++out->calls;
        out->ok = ok;
    });
    // Destroyed right after the request is made, before the test waits for anything. The callback
    // owns its Outcome and uses nothing of the helper, so it can still run; it must report failure
    // rather than stay silent.
    helper_.reset();
    ASSERT_TRUE(waitUntil([out] { return out->calls > 0; }));
    EXPECT_FALSE(out->ok);
}

TEST_F(RestClientTest, UnsupportedMethodCompletesWithFailure) {
    int failures = 0;
    // The service is a temporary that is gone when this statement ends, while the failure is
    // delivered later, during the wait. The completion therefore cannot depend on the service
    // object still being there.
    HttpService("http://127.0.0.1:1/x").requestWithMethod(
        7, {}, {}, [](const HttpTask&, const QByteArray&) { FAIL(); },
        [&failures](const HttpTask&, const HttpError& e) {
            ++failures;
            EXPECT_EQ(e.code, -1);
        });
    EXPECT_EQ(failures, 0);  // never before the call returns
    EXPECT_TRUE(waitUntil([&failures] { return failures == 1; }));
}

TEST(HttpServiceQuery, GetParametersArePercentEncoded) {
    const QUrl url = HttpService::urlWithQuery("http://h.test/a", {{"q", "a&b=c d"}, {"n", 5}, {"z", "中"}});
    // A QVariantMap is sorted by key, so the query runs n, q, z whatever the order above. The "&"
    // and "=" inside a value become %26 and %3D and so cannot split it into further parameters;
    // the other text is encoded as UTF-8.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), "http://h.test/a?n=5&q=a%26b%3Dc%20d&z=%E4%B8%AD");
    QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue("q", QUrl::FullyDecoded), "a&b=c d");
}

// ---- legacy envelope ----

struct LegacyOutcome {
    int calls = 0;
    bool ok = false;
    // No value stands for a null return value, which is not the same as an empty text.
    std::optional<QString> value;
};

TEST_F(RestClientTest, LegacyRepliesByContent) {
    struct Case {
        const char* name;
        QString reply;
        bool ok;
        std::optional<QString> value;
    };
    // A missing "success" counts as success when a return value is there. The text "null" reads as
    // no value, just like a real null.
    const std::vector<Case> cases{
        {"failure with null text", R"({"success":false,"returnValue":"null"})", false, std::nullopt},
        {"only a return value", R"({"returnValue":"abc"})", true, QStringLiteral("abc")},
        {"success with null", R"({"success":true,"returnValue":null})", true, std::nullopt},
        {"not JSON", "<html>", false, std::nullopt},
    };
    const QString url = servertest::server().httpBase() + "/api/dev/legacyEcho";
    for (const Case& c : cases) {
        auto out = std::make_shared<LegacyOutcome>();
        // The endpoint sends the object back as its reply, so each case text passed here is what
        // the client then has to read.
        manager_->sendObjToServer(url, 1008, 5, 7, c.reply, [out](bool ok, const std::optional<QString>& v) {
            ++out->calls;
            out->ok = ok;
            out->value = v;
        }, &toasts_);
        ASSERT_TRUE(waitUntil([out] { return out->calls > 0; })) << c.name;
        EXPECT_EQ(out->ok, c.ok) << c.name;
        EXPECT_EQ(out->value, c.value) << c.name;
    }
}

TEST_F(RestClientTest, LegacyEmptyReplyAndNetworkFailureComplete) {
    auto out = std::make_shared<LegacyOutcome>();
    // Shared by both requests below, so calls reaches 1 after the first and 2 after the second;
    // the waits depend on that.
    auto done = [out](bool ok, const std::optional<QString>& v) {
        ++out->calls;
        out->ok = ok;
        out->value = v;
    };
    manager_->sendObjToServer(servertest::server().httpBase() + "/api/dev/legacyEcho", 1, 2, 3, QString(""), done,
                              &toasts_);
    ASSERT_TRUE(waitUntil([out] { return out->calls == 1; }));
    EXPECT_FALSE(out->ok);
    // An empty reply is a failure that still carries a text, ending in "(null)", whereas a reply
    // that is not JSON gives no value.
    EXPECT_TRUE(out->value && out->value->endsWith("(null)"));

    toasts_.events.clear();
    manager_->sendObjToServer("http://127.0.0.1:1/x", 1, 2, 3, QVariantMap{{"a", 1}}, done, &toasts_);
    ASSERT_TRUE(waitUntil([out] { return out->calls == 2; }));
    EXPECT_FALSE(out->ok);
    // The full sequence is compared: the progress display has to be taken down before the warning
    // appears, also when the connection fails.
    EXPECT_EQ(toasts_.events, (QStringList{"hud", "unhud", "warn:网络请求失败，可能是网络或服务器故障！"}));
}

TEST(LegacyRegistry, FirstRegistrationWinsAndMisusesAreLogged) {
    // The registry is shared by the whole process, so it is emptied before the test and again at
    // its end.
    HttpServiceFactory::reset();
    testsupport::LogCapture log;
    HttpServiceFactory::addServices("rest_post");
    const auto first = HttpServiceFactory::getDefaultService();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->url(), "rest_post");
    // With one argument the service goes under the default name. The name is taken by now, so the
    // first service stays and a warning is logged.
    HttpServiceFactory::addServices("other");
    EXPECT_EQ(HttpServiceFactory::getDefaultService(), first);
    EXPECT_TRUE(log.contains("【警告】服务default_service已经存在"));
    EXPECT_FALSE(HttpServiceFactory::getService("nope"));
    EXPECT_TRUE(log.contains("serviceName=nope"));
    EXPECT_FALSE(HttpServiceFactory::getService(QString()));
    EXPECT_TRUE(log.contains("serviceName==nil."));
    HttpServiceFactory::addServices("", "x");
    EXPECT_TRUE(log.contains("HTTP服务名称不可为空"));
    // The third argument lets a registration replace an existing one of that name.
    HttpServiceFactory::addServices("default_service", "forced", true);
    EXPECT_EQ(HttpServiceFactory::getDefaultService()->url(), "forced");
    // The three numbers are joined with "-", so a negative last one gives two in a row.
    EXPECT_EQ(HttpService::printRestNum(1008, 5, -7), "1008-5--7");
    HttpServiceFactory::reset();
}

}  // namespace

}  // namespace test_rest_client
