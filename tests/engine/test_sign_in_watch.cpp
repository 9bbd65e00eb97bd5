// The watch of the IM sign-in: its timer on an injected clock, the observer's ticks until the
// sign-in succeeds or the user signs out, and how the account uses it.
#include "EngineFixture.h"
#include "engine/OnLoginProgress.h"
#include "support/FakeClock.h"
#include "support/Wait.h"
#include "transport/IMNotifications.h"

#include <gtest/gtest.h>

namespace {

struct CountingIndicator : OnLoginProgress::Indicator {
    void hide(bool animated) override { hides.push_back(animated); }
    std::vector<bool> hides;
};

class SignInWatch : public ::testing::Test {
protected:
    void SetUp() override {
        watch.setHUD(hud);
        watch.setOnLoginTimeoutObserver([this](const QVariant& a, const QVariant& b) {
            ++calls;
            argumentsEmpty = argumentsEmpty && a.isNull() && b.isNull();
        });
    }
    // Switches the watch on and waits for the main thread to start its timer.
    void switchOn() {
        watch.showProgressing(true);
        ASSERT_TRUE(testsupport::waitUntil([this] { return watch.timer() != nullptr; }));
    }

    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    std::shared_ptr<CountingIndicator> hud = std::make_shared<CountingIndicator>();
    OnLoginProgress watch{clock};
    int calls = 0;
    bool argumentsEmpty = true;
};

TEST_F(SignInWatch, SuccessBeforeAnyShowingLeavesNoTimerAndNoObserver) {
    watch.onSuccess();
    EXPECT_EQ(watch.timer(), nullptr);
    EXPECT_FALSE(watch.onLoginTimeoutObserver());
    EXPECT_EQ(hud->hides, std::vector<bool>{true});
    watch.onTimeout();
    clock->advance(10000);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(clock->activeTimerCount(), 0);
}

TEST_F(SignInWatch, NothingTicksUntilSwitchedOn) {
    clock->advance(10000);
    testsupport::drainMainQueue();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(watch.timer(), nullptr);
}

enum class End { Stop, Success, SwitchOff };

class SignInWatchEnds : public SignInWatch, public ::testing::WithParamInterface<End> {};

TEST_P(SignInWatchEnds, TheObserverRunsOncePerSecondUntilTheWatchEnds) {
    switchOn();
    EXPECT_EQ(clock->activeTimerCount(), 1);
    clock->advance(999);
    EXPECT_EQ(calls, 0);
    clock->advance(1);
    EXPECT_EQ(calls, 1);
    clock->advance(3000);
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(argumentsEmpty);
    EXPECT_EQ(hud->hides, std::vector<bool>(4, true)) << "every tick hides the indicator";
    EXPECT_TRUE(watch.onLoginTimeoutObserver()) << "a tick keeps the observer";

    switch (GetParam()) {
    case End::Stop: watch.stop(); break;
    case End::Success: watch.onSuccess(); break;
    case End::SwitchOff:
        watch.showProgressing(false);
        ASSERT_TRUE(testsupport::waitUntil([this] { return watch.timer() == nullptr; }));
        break;
    }
    EXPECT_EQ(watch.timer(), nullptr);
    EXPECT_EQ(clock->activeTimerCount(), 0);
    EXPECT_EQ(bool(watch.onLoginTimeoutObserver()), GetParam() == End::SwitchOff);
    clock->advance(5000);
    EXPECT_EQ(calls, 4);
}

INSTANTIATE_TEST_SUITE_P(Ends, SignInWatchEnds, ::testing::Values(End::Stop, End::Success, End::SwitchOff),
                         [](const auto& info) {
                             return info.param == End::Stop ? "Stop" : info.param == End::Success ? "Success" : "SwitchOff";
                         });

TEST_F(SignInWatch, SwitchingOnAgainRestartsTheOneTimer) {
    switchOn();
    clock->advance(600);
    watch.showProgressing(true);
    testsupport::drainMainQueue();
    ASSERT_NE(watch.timer(), nullptr);
    EXPECT_EQ(clock->activeTimerCount(), 1);
    clock->advance(600);
    EXPECT_EQ(calls, 0) << "the new timer counts from the second switching on";
    clock->advance(400);
    EXPECT_EQ(calls, 1);
    clock->advance(2000);
    EXPECT_EQ(calls, 3);
}

TEST_F(SignInWatch, AnObserverThatEndsTheWatchRunsOnce) {
    watch.setOnLoginTimeoutObserver([this](const QVariant&, const QVariant&) {
        ++calls;
        watch.stop();
    });
    switchOn();
    clock->advance(5000);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(watch.timer(), nullptr);
    EXPECT_FALSE(watch.onLoginTimeoutObserver());
}

TEST_F(SignInWatch, AfterStopANewObserverWaitsForTheNextSwitchingOn) {
    switchOn();
    clock->advance(1000);
    watch.stop();
    int later = 0;
    watch.setOnLoginTimeoutObserver([&](const QVariant&, const QVariant&) { ++later; });
    clock->advance(3000);
    EXPECT_EQ(later, 0);
    switchOn();
    clock->advance(2000);
    EXPECT_EQ(later, 2);
    EXPECT_EQ(calls, 1);
}

TEST_F(SignInWatch, StopTimerForgetsAnyTimerAndSwitchingOnAfterTheWatchIsGoneDoesNothing) {
    watch.stopTimer();  // none yet
    watch.setTimer(clock->createTimer([this] { ++calls; }));
    watch.timer()->start(std::chrono::seconds(1), true);
    watch.stopTimer();
    EXPECT_EQ(watch.timer(), nullptr);
    clock->advance(3000);
    EXPECT_EQ(calls, 0);

    auto gone = std::make_unique<OnLoginProgress>(clock);
    gone->setOnLoginTimeoutObserver([this](const QVariant&, const QVariant&) { ++calls; });
    gone->showProgressing(true);
    gone.reset();
    testsupport::drainMainQueue();
    clock->advance(3000);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(clock->activeTimerCount(), 0);
}

// ---- the account's watch ----------------------------------------------------------------------

class AccountSignInWatch : public enginetest::EngineTest {};

TEST_F(AccountSignInWatch, ReconnectsOnTimeOutIsClearedBySignInAndStoppedBySignOut) {
    auto user = std::make_shared<IMLoginUser>();
    user->userUid = demo1.uid.toLongLong();
    user->accessToken = demo1.token;
    context->user = user;
    ASSERT_TRUE(Account::archiveNetworkModel(*user));
    account = Account::create(context.get(), *user);
    Account::setCurrent(account);
    OnLoginProgress& watch = account->onLoginProgress();
    // Armed at creation, before the IM sign-in has come back.
    const OnLoginProgress::Observer reconnect = watch.onLoginTimeoutObserver();
    ASSERT_TRUE(reconnect);
    EXPECT_EQ(watch.timer(), nullptr) << "nothing switches the watch on";

    // The IM sign-in succeeds: the observer is gone, the watch stays off.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !watch.onLoginTimeoutObserver(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return ClientCoreSDK::sharedInstance().connectedToServer(); }));

    // Each tick of a running watch runs the account's observer, which signs in to the IM server
    // again (on a link already signed in the server answers "already signed in").
    int signIns = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&IMNotifications::instance(), &IMNotifications::posted,
                         [&](const QString& name, const QVariant&) { signIns += name == IMNotifications::CONNECT_IM_SUCCEED; });
    watch.setOnLoginTimeoutObserver(reconnect);
    watch.showProgressing(true);
    testsupport::drainMainQueue();
    ASSERT_NE(watch.timer(), nullptr);
    clock->advance(1000);
    EXPECT_TRUE(testsupport::waitUntil([&] { return signIns == 1; }, 10000));
    clock->advance(1000);
    EXPECT_TRUE(testsupport::waitUntil([&] { return signIns == 2; }, 10000));
    QObject::disconnect(counting);

    // Sign-out stops a running watch.
    int ticks = 0;
    watch.setOnLoginTimeoutObserver([&](const QVariant&, const QVariant&) { ++ticks; });
    account->logoutnext();
    EXPECT_FALSE(watch.onLoginTimeoutObserver());
    EXPECT_EQ(watch.timer(), nullptr);
    clock->advance(3000);
    EXPECT_EQ(ticks, 0);
}

}  // namespace
