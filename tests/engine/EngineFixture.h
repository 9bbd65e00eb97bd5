#pragma once
// Shared pieces of the engine tests: the application context as the engine reads it, pointed at
// a fresh local server per test, fresh transport singletons on a fake clock, and signing a
// headless account in the way the application delegate does.

#include "EngineTestContext.h"
#include "engine/Account.h"
#include "engine/ContactManager.h"
#include "engine/QunProvider.h"
#include "server/ClientConfig.h"
#include "server/HttpServiceManager.h"
#include "server/SharedContext.h"
#include "server/ToastWindow.h"
#include "storage/MyDataBase.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "transport/ClientCoreSDK.h"
#include "transport/RawImClient.h"
#include "transport/TransportEnvironment.h"

#include <QDir>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>

namespace enginetest {

// Threads of this process.
inline int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        server = std::make_unique<testsupport::DevServer>(testsupport::DevServer::Options{
            .seedDemo = true, .smsCode = {}, .writeClientConfig = true, .testEndpoints = true, .extraArgs = serverArgs()});
        ASSERT_TRUE(server->start()) << server->errorText().toStdString();
        const auto loaded = ClientConfig::load(server->clientConfigPath());
        ASSERT_TRUE(loaded.config.has_value());
        ClientConfig::install(*loaded.config);

        ClientCoreSDK::resetTransportForTests();
        clock = std::make_shared<testsupport::FakeClock>(QDateTime::currentMSecsSinceEpoch());
        TransportEnvironment env;
        env.networkClock = clock;
        env.timers = clock;
        env.currentLoginUserId = [] { return Account::currentLoginUserIdOfApp(); };
        env.clientLanguage = [] { return QStringLiteral("zh-CN"); };
        env.makeReachability = [] { return std::make_unique<FakeNetwork>(); };
        TransportEnvironment::install(env);
        context = std::make_unique<TestContext>(server->httpBase(), server->imAddress());
        ASSERT_TRUE(control.open(server->imAddress()));
        demo1 = session("demo1");
        demo2 = session("demo2");
    }

    // More of the server's command line (for example its demo friends and groups).
    virtual QStringList serverArgs() const { return {}; }

    void TearDown() override {
        // A subscription keeps itself alive until disposed (a derived signal's subscriber and its
        // upstream hold each other), so each test's subscriptions end here.
        for (const auto& d : keep)
            if (d) d->dispose();
        keep.clear();
        if (account && !account->isSignedOut()) account->logoutnext();
        Account::setCurrent(nullptr);
        account.reset();
        ClientCoreSDK::resetTransportForTests();
        TransportEnvironment::reset();
        SecretStore::setShared(nullptr);
    }

    struct Session {
        QString uid;
        QString token;
    };
    Session session(const QString& name) {
        const QJsonObject r = control.control({{"session", name}});
        return {r.value("uid").toString(), r.value("token").toString()};
    }

    // Archives the user, creates the account and waits for the IM sign-in, the roster and the
    // group list.
    void signIn(const Session& s = {}) {
        const Session who = s.uid.isEmpty() ? demo1 : s;
        auto user = std::make_shared<IMLoginUser>();
        user->userUid = who.uid.toLongLong();
        user->accessToken = who.token;
        user->nickname = QStringLiteral("Demo One");
        context->user = user;
        ASSERT_TRUE(Account::archiveNetworkModel(*user));
        account = Account::create(context.get(), *user);
        Account::setCurrent(account);
        linkStates = std::make_shared<QList<quint64>>();
        auto states = linkStates;
        keep.push_back(account->serverLinkStateChanged().start(
            [states](const IMNetworkContext& c) { states->append(c.state()); }));
        ASSERT_TRUE(testsupport::waitUntil([this] { return linkStates->contains(1); }));
        ASSERT_TRUE(testsupport::waitUntil([this] {
            return account->contactMgr()->rosterById(demo2.uid) && account->qunProvider()->size() > 0;
        }));
    }

    // A packet from the server to every device of the user, as the server would send it.
    void push(const QString& uid, QJsonObject packet) {
        if (!packet.contains("fp")) packet.insert("fp", QStringLiteral("srv-%1").arg(++pushed));
        if (!packet.contains("time")) packet.insert("time", clock->nowMs());
        control.control({{"rawFrameTo", uid}, {"rawFrame", QString::fromUtf8(QJsonDocument(packet).toJson())}});
    }

    // Runs a read on the database queue after the work queued so far.
    template <class F>
    auto onDb(F f) {
        decltype(f(*account->database())) out{};
        account->queues()->dbQueue()->sync([&] { out = f(*account->database()); });
        return out;
    }
    ChatMessagePtr storedMessage(const QString& fp) {
        return onDb([&](MyDataBase& db) { return db.chatMsgHistoryTable()->findHistroyMessage(fp); });
    }
    bool waitStored(const QString& fp) {
        return testsupport::waitUntil([&] { return storedMessage(fp) != nullptr; });
    }
    // The group id of the seeded group.
    QString demoGroup() const { return account->qunProvider()->getGroupsListData().get(0)->g_id; }

    testsupport::ScopedDataDir dataDir;
    std::unique_ptr<testsupport::DevServer> server;
    std::shared_ptr<testsupport::FakeClock> clock;
    std::unique_ptr<TestContext> context;
    RawImClient control;
    Session demo1, demo2;
    std::shared_ptr<Account> account;
    std::shared_ptr<QList<quint64>> linkStates;
    std::vector<DisposablePtr> keep;
    int pushed = 0;
};

}  // namespace enginetest
