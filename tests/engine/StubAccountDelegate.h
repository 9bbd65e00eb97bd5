#pragma once
// A stand-in for the account as the engine's managers see it: user 42 ("Me"), its own queues and
// database, no REST clients, no roster, no groups. Tests override what they observe.

#include "engine/AccountDelegate.h"
#include "engine/QueuesManager.h"
#include "storage/MyDataBase.h"
#include "support/FakeClock.h"
#include "transport/TransportEnvironment.h"

#include <memory>

// The transport's environment for unit tests of user 42: the fake clock for time and timers.
inline void installStubTransport(const std::shared_ptr<testsupport::FakeClock>& clock) {
    TransportEnvironment env;
    env.networkClock = clock;
    env.timers = clock;
    env.currentLoginUserId = [] { return QStringLiteral("42"); };
    TransportEnvironment::install(env);
}

class StubAccountDelegate : public AccountDelegate {
public:
    StubAccountDelegate()
        : queues_(std::make_shared<QueuesManager>()), db_(std::make_shared<MyDataBase>("42", "t")) {}
    RosterElementEntity loginRostoer() const override {
        RosterElementEntity r;
        r.user_uid = "42";
        r.nickname = "Me";
        return r;
    }
    std::shared_ptr<Queue> dbQueue() const override { return queues_->dbQueue(); }
    MyDataBase* myDb() const override { return db_.get(); }
    QString currentLoginUserId() const override { return "42"; }
    std::shared_ptr<QueuesManager> queues() const override { return queues_; }
    HttpRestHelper* httpRestHelper() const override { return nullptr; }
    QX_HttpRestHelper* restClient() const override { return nullptr; }
    void muteGid(const QString& gid, bool mute) override { mutes.append({gid, mute}); }
    QStringList muteGIdRecords() const override { return {}; }
    RosterElementEntityPtr rosterByUid(const QString&) const override { return nullptr; }
    GroupEntityPtr getGroupInfoByGid(const QString&) const override { return nullptr; }
    bool isInChatRoom(const QString&, quint64) const override { return false; }
    void removeGroupFromList(const QString&) override {}

    QList<std::pair<QString, bool>> mutes;
    std::shared_ptr<QueuesManager> queues_;
    std::shared_ptr<MyDataBase> db_;
};
