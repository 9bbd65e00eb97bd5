// The endpoint operations: every table entry posts to its path and completes in its form for a
// reply with a payload, a server failure, a null payload and a reply without a payload; the
// gates; the operations that convert their payload.
#include "EndpointTestSupport.h"
#include "foundation/QX_DES3.h"
#include "foundation/UserDefaults.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

#include <QJsonDocument>

namespace {

using endpointtest::Captured;
using endpointtest::Client;
using Form = RestEndpoints::Form;
using Variant = RestEndpoints::Variant;

// The envelope itself is plain JSON; only the "data" value inside it is enciphered, by
// successWith().
QByteArray reply(const QVariantMap& envelope) { return QJsonDocument::fromVariant(envelope).toJson(QJsonDocument::Compact); }

// Turns the payload into JSON text and enciphers it with the installed key and IV. The
// configuration must therefore be installed before this is called, which SetUp() does; the client
// deciphers with the same pair.
QByteArray successWith(const QVariant& payload) {
    const QString json = QString::fromUtf8(QJsonDocument::fromVariant(payload).toJson(QJsonDocument::Compact));
    return reply({{"status", 200}, {"data", QX_DES3::encryptWithText(json)}});
}

// What a caller of each form receives.
struct Received {
    // Counted, not just noted, so that a completion that runs twice is caught.
    int calls = 0;
    bool flag = false;
    QVariant object;
    std::optional<QVariant> maybe;
    RestOutcome outcome;
};

class EndpointFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        servertest::installServerConfig();
        // The clock has no effect until a test hands it to its client with setGateClock(). From
        // then on the gates open only when the test moves it, and no test has to wait for real
        // time.
        clock_ = std::make_shared<testsupport::FakeClock>();
    }

    // Posts the entry through a server answering `body`; returns what the caller got and the
    // request line's path.
    Received post(Client& client, const RestEndpoints::Endpoint& e, const servertest::CapturingServer& server,
                  QByteArray* requestPath = nullptr) {
        // Shared with the three callbacks, so an answer that comes after the wait has given up
        // still has a place to be written.
        auto got = std::make_shared<Received>();
        // Carries one callback for each form. The entry's form decides which one runs, so a single
        // helper can post every entry of the table.
        RestEndpoints::AnyCompletion any{
            [got](bool ok, const QVariant& o) { ++got->calls, got->flag = ok, got->object = o; },
            [got](const std::optional<QVariant>& o) { ++got->calls, got->maybe = o; },
            [got](const RestOutcome& o) { ++got->calls, got->outcome = o; }};
        // The server adds each request to one long record, so its length before the call marks
        // where this request begins.
        const qsizetype before = server.requests().size();
        client.helper->postEndpoint(e, {{"k", "v"}}, any);
        EXPECT_TRUE(testsupport::waitUntil([got] { return got->calls > 0; })) << e.operation;
        if (requestPath) {
            // The path lies between "POST ", which is 5 characters, and " HTTP/". In "POST /api/x
            // HTTP/1.1" the second is at 11, so the 6 characters from 5 on give "/api/x".
            const QByteArray request = server.requests().mid(before);
            *requestPath = request.mid(5, request.indexOf(" HTTP/") - 5);
        }
        clock_->advance(RestEndpoints::kGateMs);  // the next gated call passes
        return *got;
    }

    testsupport::ScopedDataDir dataDir_;
    std::shared_ptr<testsupport::FakeClock> clock_;
};

struct ReplyCase {
    const char* name;
    QByteArray body;
    bool ok[2];                // standard, quiet: success as the posting variant reports it
    QVariant object;           // the payload handed on when ok
    QStringList toasts[2];     // warnings shown, standard and quiet
};

TEST_F(EndpointFormsTest, EveryEndpointCompletesInItsFormForEachKindOfReply) {
    const QVariantMap payload{{"a", 1}, {"t", "文本"}};
    const QVariant empty = QVariantMap();
    // A reply without "data" is where the variants differ: a success for standard entries, a
    // failure for quiet ones. A null "data" is a failure for both but shows no warning. A server
    // failure shows its message only for standard entries.
    const std::vector<ReplyCase> cases{
        {"payload", successWith(payload), {true, true}, payload, {{}, {}}},
        {"server failure", reply({{"status", 500}, {"msg", "出错了"}}), {false, false}, empty, {{"warn:出错了"}, {}}},
        {"null payload", reply({{"status", 200}, {"data", QVariant::fromValue(nullptr)}}), {false, false}, empty,
         {{}, {}}},
        {"no payload", reply({{"status", 200}}), {true, false}, empty, {{}, {}}},
    };
    // Guards the loop below, which would pass without checking anything if the table were empty.
    ASSERT_GT(RestEndpoints::endpoints().size(), 90u);
    for (const ReplyCase& c : cases) {
        servertest::CapturingServer server(c.body);
        Client client(server.base());
        client.helper->setGateClock(clock_);
        for (const RestEndpoints::Endpoint& e : RestEndpoints::endpoints()) {
            const std::string label = std::string(c.name) + " / " + e.operation;
            client.toasts.events.clear();
            QByteArray path;
            const Received got = post(client, e, server, &path);
            // Picks the column of the expected values. Whatever is not quiet counts as standard,
            // so the next line makes sure that no entry has the Config variant, for which there is
            // no column.
            const int v = e.variant == Variant::Quiet ? 1 : 0;
            ASSERT_NE(e.variant, Variant::Config) << label;
            EXPECT_EQ(got.calls, 1) << label;
            // The address carries "//" for a path that starts with "/"; the request line has one.
            QByteArray expectedPath = QByteArray("/") + e.path;
            // An entry "/x" first gives "//x" and is reduced to "/x"; an entry "x" gives "/x"
            // directly.
            EXPECT_EQ(path, expectedPath.replace("//", "/")) << label;
            EXPECT_EQ(client.toasts.shown(), c.toasts[v]) << label;
            // A failure is expected to hand on an empty object, not the payload or a null value.
            const QVariant expected = c.ok[v] ? c.object : empty;
            switch (e.form) {
            case Form::FlagAndObject:
                EXPECT_EQ(got.flag, c.ok[v]) << label;
                EXPECT_EQ(got.object, expected) << label;
                break;
            case Form::ObjectOrNothing:
                EXPECT_EQ(got.maybe.has_value(), c.ok[v]) << label;
                if (got.maybe) {
                    EXPECT_EQ(*got.maybe, expected) << label;
                }
                break;
            case Form::SuccessOnly:
                EXPECT_EQ(got.outcome.ok(), c.ok[v]) << label;
                // Many entries are posted in a row, but post() moves the clock past the gate after
                // each one, so none may be turned away.
                EXPECT_FALSE(got.outcome.busy()) << label;
                EXPECT_EQ(got.outcome.object, expected) << label;
                break;
            }
        }
    }
}

TEST_F(EndpointFormsTest, NamedOperationsPostTheirTableEntry) {
    // The payload is a list, which shows that these operations hand it on as it is and do not
    // insist on an object.
    servertest::CapturingServer server(successWith(QVariantList{1}));
    Client client(server.base());
    // One operation of each form is called: an optional payload, an outcome, and a flag with an
    // object.
    Captured<const std::optional<QVariant>&> found;
    client.helper->QX_FindFriendCheckToServer({{"account", "1"}}, found.callback());
    ASSERT_TRUE(found.wait());
    Captured<const RestOutcome&> praised;
    client.helper->apiPraiseToServer({}, praised.callback());
    ASSERT_TRUE(praised.wait());
    Captured<bool, const QVariant&> auth;
    client.helper->fetchAuthInfo({}, auth.callback());
    ASSERT_TRUE(auth.wait());
    const QByteArray all = server.requests();
    EXPECT_TRUE(all.contains("POST /api/friend/find HTTP/"));
    EXPECT_TRUE(all.contains("POST /moment/release/addOrCancelLike HTTP/"));
    EXPECT_TRUE(all.contains("POST /api/ali/authInfo HTTP/"));
    EXPECT_EQ(found.get<0>(), QVariant(QVariantList{1}));
    EXPECT_TRUE(praised.get<0>().ok());
    EXPECT_TRUE(auth.get<0>());
}

TEST_F(EndpointFormsTest, GatedListsReportBusyForTwoSecondsEachOnItsOwn) {
    servertest::CapturingServer server(successWith(QVariantList{}));
    Client client(server.base());
    client.helper->setGateClock(clock_);
    std::vector<RestOutcome> friends, groups;
    auto friendsList = [&] { client.helper->QX_FriendsListCheckToServer({}, [&](const RestOutcome& o) { friends.push_back(o); }); };
    auto groupsList = [&] { client.helper->QX_GroupInfoListCheckToServer({}, [&](const RestOutcome& o) { groups.push_back(o); }); };

    friendsList();
    friendsList();  // within 2 s: turned away, reported after the call returns
    // The refusal must not run the callback from inside the call. It comes through the event loop
    // like a real answer, so a caller sees one order of events in both cases.
    EXPECT_TRUE(friends.empty());
    groupsList();   // the other gate is open
    ASSERT_TRUE(testsupport::waitUntil([&] { return friends.size() == 2 && groups.size() == 1; }));
    // The refusal and the server's answer may come in either order, so the test asks only that one
    // is busy and that exactly one succeeded.
    EXPECT_TRUE(friends[0].busy() || friends[1].busy());
    EXPECT_EQ(friends[0].ok() + friends[1].ok(), 1);
    EXPECT_TRUE(groups[0].ok());

    // One millisecond short of the gate's time, so the call is still refused. The next one passes
    // a millisecond later, which shows that a refused call does not start the time over: it runs
    // from the last call let through.
    clock_->advance(RestEndpoints::kGateMs - 1);
    friendsList();
    ASSERT_TRUE(testsupport::waitUntil([&] { return friends.size() == 3; }));
    EXPECT_TRUE(friends[2].busy());
    clock_->advance(1);
    friendsList();
    ASSERT_TRUE(testsupport::waitUntil([&] { return friends.size() == 4; }));
    EXPECT_TRUE(friends[3].ok());
    // Four calls, two of them refused, make two requests. The space at the end closes the path, so
    // a longer path with the same beginning is not counted.
    EXPECT_EQ(server.requests().count("POST /api/auth/getFriendsList "), 2);
}

TEST_F(EndpointFormsTest, SignInStoresTheAccountValuesAndMakesTheUser) {
    struct Case {
        const char* name;
        QVariantMap info;
        QVariantMap stored;  // user defaults afterwards ("<absent>" for a removed key)
    };
    // Missing values are not treated alike: avatarVersion is removed, qqNumber becomes an empty
    // string, friendVerification becomes "1" and balance "0". The number 0 given for isCert is
    // read back as the text "0".
    const std::vector<Case> cases{
        {"values given",
         {{"userUid", 100001}, {"accessToken", "tok"}, {"avatarVersion", "17"}, {"qqNumber", "q"}, {"mobile", "139"},
          {"friendVerification", "0"}, {"balance", "12.50"}, {"isCert", "1"}},
         {{"avatarVersion", "17"}, {"qqNumber", "q"}, {"wxNumber", ""}, {"mobile", "139"}, {"friendVerification", "0"},
          {"balance", "12.50"}, {"isCert", "1"}}},
        {"values missing",
         {{"userUid", 100002}, {"isCert", 0}},
         {{"avatarVersion", "<absent>"}, {"qqNumber", ""}, {"mailboxUrl", ""}, {"friendVerification", "1"},
          {"balance", "0"}, {"isCert", "0"}}},
    };
    for (const Case& c : cases) {
        // An old value is put there first, so the case without an avatarVersion proves that the
        // key was removed and not merely never set.
        UserDefaults::setValue("avatarVersion", "old");
        servertest::CapturingServer server(successWith(QVariantMap{{"authed_info", c.info}}));
        Client client(server.base());
        Captured<IMLoginUserPtr> signedIn;
        client.helper->QX_LoginCheckToServer({}, signedIn.callback());
        ASSERT_TRUE(signedIn.wait()) << c.name;
        ASSERT_TRUE(signedIn.get<0>()) << c.name;
        EXPECT_EQ(signedIn.get<0>()->userUid, c.info.value("userUid").toLongLong()) << c.name;
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it) {
            // A removed key and one stored as an empty string can read alike, so absence is asked
            // for with contains().
            if (it.value() == "<absent>") EXPECT_FALSE(UserDefaults::contains(it.key())) << c.name;
            else EXPECT_EQ(UserDefaults::stringValue(it.key()), it.value().toString()) << c.name << it.key().toStdString();
        }
    }
}

// Operations that convert their payload, for a good reply and a failure.
TEST_F(EndpointFormsTest, ConvertingOperationsOnSuccessAndFailure) {
    const QByteArray failure = reply({{"status", 400}, {"msg", "不行"}});
    {
        // The reply includes a password on purpose. The user made from it must not carry one, as
        // checked below.
        servertest::CapturingServer ok(successWith(QVariantMap{{"userUid", 7}, {"userPsw", "secret"}}));
        servertest::CapturingServer bad(failure);
        // The same calls run against both servers, and comparing the pointer tells which results
        // to expect.
        for (auto* s : {&ok, &bad}) {
            Client client(s->base());
            Captured<IMLoginUserPtr> reg, reset, login;
            client.helper->QX_RegisterCheckToServer({}, reg.callback());
            client.helper->QX_ForgetPswCheckToServer({}, reset.callback());
            client.helper->QX_LoginCheckToServer({}, login.callback());
            ASSERT_TRUE(reg.wait() && reset.wait() && login.wait());
            const bool good = s == &ok;
            EXPECT_EQ(reg.get<0>() != nullptr, good);
            EXPECT_EQ(reset.get<0>() != nullptr, good);
            EXPECT_FALSE(login.get<0>());  // a reply without "authed_info" is no sign-in
            if (good) {
                EXPECT_EQ(reg.get<0>()->userUid, 7);
                EXPECT_TRUE(reg.get<0>()->userPsw.isEmpty());
            }
        }
    }
    {
        // The second element is not an object. It is skipped, so one bad element does not lose the
        // rest of the list.
        const QVariantList areas{QVariantMap{{"englishName", "China"}, {"country", "中国"}, {"id", 1}, {"intervalCode", "+86"}},
                                 QVariant("not an object")};
        servertest::CapturingServer ok(successWith(areas));
        servertest::CapturingServer bad(failure);
        for (auto* s : {&ok, &bad}) {
            Client client(s->base());
            Captured<const QList<AreaModel>&> got;
            client.helper->getWorldPhoneCodeCheckToServer({}, got.callback());
            ASSERT_TRUE(got.wait());
            if (s == &ok) {
                ASSERT_EQ(got.get<0>().size(), 1);
                EXPECT_EQ(got.get<0>().first().intervalCode, "+86");
                EXPECT_EQ(got.get<0>().first().areaId, 1);
            } else {
                // The caller gets a plain list here, so a failure looks the same as a reply with
                // no areas.
                EXPECT_TRUE(got.get<0>().isEmpty());
            }
        }
    }
    {
        // Red-packet state: an object (empty included) passes, anything else is nothing.
        struct Case {
            QByteArray body;
            bool passes;
        };
        // What counts is the kind of payload, not whether it holds anything: an empty object
        // passes, while a list, a null or a server failure gives nothing.
        const std::vector<Case> cases{{successWith(QVariantMap{}), true},
                                      {successWith(QVariantList{1}), false},
                                      {reply({{"status", 200}, {"data", QVariant::fromValue(nullptr)}}), false},
                                      {failure, false}};
        for (const Case& c : cases) {
            servertest::CapturingServer s(c.body);
            Client client(s.base());
            Captured<const std::optional<QVariant>&> got;
            client.helper->getRedPacksCheckToServer({}, got.callback());
            ASSERT_TRUE(got.wait());
            EXPECT_EQ(got.get<0>().has_value(), c.passes) << c.body.constData();
        }
    }
    {
        servertest::CapturingServer ok(successWith(QVariantList{QVariantMap{{"userUid", "5"}, {"nickname", "客服"}}}));
        servertest::CapturingServer bad(failure);
        for (auto* s : {&ok, &bad}) {
            Client client(s->base());
            Captured<bool> pwd;
            Captured<const std::optional<QList<RosterElementEntityPtr>>&> service;
            client.helper->updatePwdCheckToServer({}, pwd.callback());
            client.helper->apiCustomerServiceCheckToServer({}, service.callback());
            ASSERT_TRUE(pwd.wait() && service.wait());
            // The password change looks only at success or failure; the list sent as payload makes
            // no difference to it.
            EXPECT_EQ(pwd.get<0>(), s == &ok);
            // An ASSERT, because the lines below open the optional. Here a failure is nothing at
            // all, which a caller can tell from an empty list.
            ASSERT_EQ(service.get<0>().has_value(), s == &ok);
            if (s == &ok) {
                ASSERT_EQ(service.get<0>()->size(), 1);
                EXPECT_EQ(service.get<0>()->first()->nickname, "客服");
            }
        }
    }
}

}  // namespace
