// A roster or group-list refresh that the REST client's 2 s gate turns away was never sent: it is
// logged as turned away by the gate, not as a failure of the server, and the caller still hears
// the failure it always heard.
#include "EngineFixture.h"
#include "server/QX_HttpRestHelper.h"

namespace {

class TurnedAwayRefreshTest : public enginetest::EngineTest {};

TEST_F(TurnedAwayRefreshTest, IsNotLoggedAsAServerFailure) {
    signIn();
    // The gates' own clock stands still: a second request is always within 2 s of the first.
    account->restClient()->setGateClock(std::make_shared<testsupport::FakeClock>());

    bool rosterDone = false;
    bool groupsDone = false;
    keep.push_back(account->contactMgr()->refreshRoster().start([](const auto&) {}, {}, [&] { rosterDone = true; }));
    account->qunProvider()->refreshGroupsList([&](bool ok) { groupsDone = ok; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return rosterDone && groupsDone; }));

    testsupport::LogCapture log;
    std::optional<SignalError> rosterError;
    std::optional<bool> groupsOk;
    keep.push_back(account->contactMgr()->refreshRoster().start([](const auto&) {},
                                                                [&](const SignalError& e) { rosterError = e; }));
    account->qunProvider()->refreshGroupsList([&](bool ok) { groupsOk = ok; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return rosterError && groupsOk; }));

    EXPECT_EQ(*rosterError, (SignalError{QStringLiteral("data error"), -1304}));
    EXPECT_FALSE(*groupsOk);
    EXPECT_TRUE(log.contains(QStringLiteral("QX_FriendsListCheckToServer 2秒内重复请求，已忽略")));
    EXPECT_TRUE(log.contains(QStringLiteral("QX_GroupInfoListCheckToServer 2秒内重复请求，已忽略")));
    EXPECT_FALSE(log.contains(QStringLiteral("获取失败"))) << log.all().toStdString();
    EXPECT_NE(account->contactMgr()->rosterById(demo2.uid), nullptr);  // the cached lists stay
    EXPECT_EQ(account->qunProvider()->size(), 1);
}

}  // namespace
