// The application after a language or font change: the pending database work is stored before the
// screens are built again, the new main tabs speak the new language, the REST and IM language
// follows the language chosen in the app, and sign-out removes the signed-in user's keys.
#include "engine/Account.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "profile/SettingsService.h"
#include "server/AppConfig.h"
#include "shell/app/AppDelegate.h"
#include "storage/SecretStore.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "transport/ClientCoreSDK.h"
#include "transport/TransportEnvironment.h"

#include <QMutex>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

class NeverOnline : public ReachabilityMonitor {
public:
    int status() const override { return 0; }
    void startNotifier(std::function<void(int)>) override {}
    void stopNotifier() override {}
};

class SettingsRebuild : public ::testing::Test {
protected:
    SettingsRebuild() : clock(std::make_shared<testsupport::FakeClock>(QDateTime::currentMSecsSinceEpoch())) {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        TimerFactory::setDefaultFactory(clock);
        ClientCoreSDK::resetTransportForTests();
        TransportEnvironment env;
        env.networkClock = clock;
        env.timers = clock;
        env.currentLoginUserId = [] { return Account::currentLoginUserIdOfApp(); };
        env.makeReachability = [] { return std::make_unique<NeverOnline>(); };
        TransportEnvironment::install(env);
    }
    ~SettingsRebuild() override {
        if (app && app->account() && !app->account()->isSignedOut()) app->account()->logoutnext();
        app.reset();
        testsupport::drainMainQueue();
        Account::setCurrent(nullptr);
        ClientCoreSDK::resetTransportForTests();
        TransportEnvironment::reset();
        AppConfig::setLanguageSource(nullptr);
        TimerFactory::setDefaultFactory(nullptr);
        SecretStore::setShared(nullptr);
        MLXLanguageManager::resetSystemLanguage();
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
    }

    // The application with a user archived as signed in (no server: nothing answers).
    void launchSignedIn(bool processServices = false) {
        IMLoginUser user;
        user.userUid = 10001;
        user.accessToken = QStringLiteral("token");
        user.nickname = QStringLiteral("someone");
        ASSERT_TRUE(Account::archiveNetworkModel(user));
        AppDelegate::Options options;
        options.installProcessServices = processServices;
        options.timers = clock;
        app = std::make_unique<AppDelegate>(std::move(options));
        app->didFinishLaunching();
        ASSERT_TRUE(app->signedIn());
    }

    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock;
    std::unique_ptr<AppDelegate> app;
};

TEST_F(SettingsRebuild, PendingDatabaseWorkIsStoredBeforeTheTabsAreBuiltAgain) {
    launchSignedIn();
    MainTabsViewController* before = app->mainViewController();
    ASSERT_TRUE(before);
    QMutex mutex;
    QStringList order;
    std::atomic<bool> rebuilding{false};
    // A write that can only finish once the rebuild has begun: a rebuild that does not wait for
    // the database queue builds the tabs first.
    app->account()->queues()->dbQueue()->async([&] {
        for (int i = 0; i < 50'000'000 && !rebuilding.load(); ++i) std::this_thread::yield();
        QMutexLocker lock(&mutex);
        order << QStringLiteral("stored");
    });
    QObject::connect(app.get(), &AppDelegate::rootChanged, app.get(), [&] {
        QMutexLocker lock(&mutex);
        order << QStringLiteral("tabs");
    });
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    const auto service = SettingsService::overAccount(app->account());
    rebuilding = true;
    service->rebuildScreens();
    {
        QMutexLocker lock(&mutex);
        EXPECT_EQ(order, (QStringList{"stored", "tabs"}));
    }
    ASSERT_TRUE(app->mainViewController());
    EXPECT_NE(app->mainViewController(), before);
    EXPECT_EQ(app->mainViewController()->titles().first(), QStringLiteral("Messages"));
    EXPECT_TRUE(app->signedIn());
}

TEST_F(SettingsRebuild, TheServersHearTheLanguageChosenInTheApp) {
    launchSignedIn(true);
    EXPECT_EQ(AppConfig::languages(), QStringLiteral("zh-CN"));
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    // The REST header and the IM sign-in read the same source.
    EXPECT_EQ(AppConfig::languages(), QStringLiteral("en-US"));
    EXPECT_EQ(TransportEnvironment::current().clientLanguage(), QStringLiteral("en-US"));
    MLXLanguageManager::setUserLanguage(QStringLiteral("vi"));
    EXPECT_EQ(AppConfig::languages(), QStringLiteral("vi-VN"));
    MLXLanguageManager::resetSystemLanguage();
    EXPECT_EQ(AppConfig::languages(), QStringLiteral("zh-CN"));
}

TEST_F(SettingsRebuild, SignOutRemovesTheSignedInUsersKeys) {
    launchSignedIn();
    const QStringList keys{"mobile", "friendVerification", "qqNumber", "wxNumber", "mailboxUrl"};
    for (const QString& key : keys) UserDefaults::setValue(key, QStringLiteral("x"));
    UserDefaults::setValue(QStringLiteral("SizeFontCoefficient"), 3);
    app->account()->logoutnext();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->signedIn(); }, 10000));
    for (const QString& key : keys) EXPECT_FALSE(UserDefaults::contains(key)) << key.toStdString();
    // The device's own choices stay.
    EXPECT_TRUE(UserDefaults::contains(QStringLiteral("SizeFontCoefficient")));
}

}  // namespace
