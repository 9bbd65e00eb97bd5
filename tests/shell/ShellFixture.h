#pragma once
// Shared set-up of the shell tests: a private data folder, secrets in memory, Chinese as the
// device language, a fake clock for every timer (the transport's too), and, for the tests that
// need one, a local server whose client configuration is installed before the application starts.

#include "engine/Account.h"
#include "foundation/MLXLanguageManager.h"
#include "server/ClientConfig.h"
#include "shell/app/AppDelegate.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "transport/ClientCoreSDK.h"
#include "transport/RawImClient.h"
#include "transport/TransportEnvironment.h"
#include "ui/UIWindow.h"

#include <gtest/gtest.h>
#include <memory>

namespace shelltest {

// The sign-in screen of the shell alone (no sign-in subsystem installed).
inline SignInPlaceholderViewController* signInPlaceholder(const AppDelegate& app) {
    return qobject_cast<SignInPlaceholderViewController*>(app.signInScreen());
}

class AlwaysOnline : public ReachabilityMonitor {
public:
    int status() const override { return 1; }
    void startNotifier(std::function<void(int)>) override {}
    void stopNotifier() override {}
};

class ShellTest : public ::testing::Test {
protected:
    ShellTest() : clock(std::make_shared<testsupport::FakeClock>(QDateTime::currentMSecsSinceEpoch())) {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        TimerFactory::setDefaultFactory(clock);
        ClientCoreSDK::resetTransportForTests();
        TransportEnvironment env;
        env.networkClock = clock;
        env.timers = clock;
        env.currentLoginUserId = [] { return Account::currentLoginUserIdOfApp(); };
        env.clientLanguage = [] { return QStringLiteral("zh-CN"); };
        env.makeReachability = [] { return std::make_unique<AlwaysOnline>(); };
        TransportEnvironment::install(env);
    }

    ~ShellTest() override {
        if (app && app->account() && !app->account()->isSignedOut()) app->account()->logoutnext();
        app.reset();
        testsupport::drainMainQueue();
        Account::setCurrent(nullptr);
        ClientCoreSDK::resetTransportForTests();
        TransportEnvironment::reset();
        TimerFactory::setDefaultFactory(nullptr);
        SecretStore::setShared(nullptr);
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
    }

    // Starts the local server with the demo users and installs its client configuration.
    void startServer() {
        server = std::make_unique<testsupport::DevServer>(testsupport::DevServer::Options{
            .seedDemo = true, .smsCode = {}, .writeClientConfig = true, .testEndpoints = true, .extraArgs = {}});
        ASSERT_TRUE(server->start()) << server->errorText().toStdString();
        const auto loaded = ClientConfig::load(server->clientConfigPath());
        ASSERT_TRUE(loaded.config.has_value()) << loaded.error.toStdString();
        ClientConfig::install(*loaded.config);
        ASSERT_TRUE(control.open(server->imAddress()));
    }

    // A fresh server session of a demo user: (user id, token).
    std::pair<QString, QString> session(const QString& name) {
        const QJsonObject r = control.control({{"session", name}});
        return {r.value("uid").toString(), r.value("token").toString()};
    }

    // Archives a signed-in user as an earlier run of the application would have left it.
    void archiveUser(const QString& uid, const QString& token, const QString& nickname) {
        IMLoginUser user;
        user.userUid = uid.toLongLong();
        user.accessToken = token;
        user.nickname = nickname;
        ASSERT_TRUE(Account::archiveNetworkModel(user));
    }

    // Starts the server and launches the application with demo1 archived as signed in under the
    // nickname; the user id, empty when the server did not start.
    QString launchArchivedDemo1(const QString& nickname = QStringLiteral("Demo One")) {
        startServer();
        if (::testing::Test::HasFatalFailure()) return QString();
        const auto [uid, token] = session(QStringLiteral("demo1"));
        archiveUser(uid, token, nickname);
        launch();
        return uid;
    }

    // The application, launched.
    AppDelegate& launch(QString configError = QString(),
                        decltype(AppDelegate::Options::makeSignInScreen) makeSignInScreen = nullptr) {
        AppDelegate::Options options;
        options.makeSignInScreen = std::move(makeSignInScreen);
        options.configError = std::move(configError);
        options.installProcessServices = false;
        options.timers = clock;
        app = std::make_unique<AppDelegate>(std::move(options));
        app->didFinishLaunching();
        return *app;
    }

    Toast& toast() { return *app->window()->toast(); }

    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock;
    std::unique_ptr<testsupport::DevServer> server;
    RawImClient control;
    std::unique_ptr<AppDelegate> app;
};

}  // namespace shelltest
