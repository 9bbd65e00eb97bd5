#pragma once
// Shared pieces of the endpoint and facade tests: a REST client whose signed-in user can be
// switched, an account (database queue and message database) for the facade, and waiting for
// one completion.

#include "ServerTestEnv.h"
#include "foundation/Queue.h"
#include "server/HttpRestHelper.h"
#include "server/QX_HttpRestHelper.h"
#include "storage/MyDataBase.h"
#include "support/DevServer.h"

#include <gtest/gtest.h>
#include <memory>

namespace endpointtest {

// The REST client as the application holds it, pointed at a base address.
struct Client {
    explicit Client(const QString& base) {
        ip->BASE_URL = base;
        helper = std::make_unique<QX_HttpRestHelper>(&toasts, ip, manager.get());
    }
    void signIn(const IMLoginUserPtr& u) { *user = u; }

    std::shared_ptr<IPServer> ip = std::make_shared<IPServer>();
    std::shared_ptr<IMLoginUserPtr> user = std::make_shared<IMLoginUserPtr>();
    std::unique_ptr<HttpServiceManager> manager =
        std::make_unique<HttpServiceManager>([u = user] { return *u; });
    servertest::RecordingToasts toasts;
    std::unique_ptr<QX_HttpRestHelper> helper;
};

// What the facade needs of an account: the signed-in user, its database queue and database.
class TestAccount : public IMDataCommunicationDelegate {
public:
    explicit TestAccount(const QString& uid)
        : uid_(uid), queue_(SerialQueue::create(QStringLiteral("com.im.db.queue"))),
          db_(std::make_unique<MyDataBase>(uid, QStringLiteral("token"))) {}
    ~TestAccount() override { queue_.reset(); }  // runs what is queued before the database goes

    RosterElementEntity loginRostoer() const override {
        RosterElementEntity r;
        r.user_uid = uid_;
        return r;
    }
    std::shared_ptr<Queue> dbQueue() const override { return queue_; }
    MyDataBase* myDb() const override { return db_.get(); }

    // Waits for the work queued so far, then reads on the queue.
    QList<RosterElementEntityPtr> storedFriends() {
        QList<RosterElementEntityPtr> out;
        queue_->sync([&] { out = db_->friendsListTable()->fetchFriendList(); });
        return out;
    }
    QList<GroupEntityPtr> storedGroups() {
        QList<GroupEntityPtr> out;
        queue_->sync([&] { out = db_->groupsListTable()->fetchGroupList(); });
        return out;
    }

private:
    QString uid_;
    std::shared_ptr<SerialQueue> queue_;
    std::unique_ptr<MyDataBase> db_;
};

// Holds the arguments of one completion.
template <class... Args>
struct Captured {
    int calls = 0;
    std::tuple<std::decay_t<Args>...> args;
    auto callback() {
        return [this](Args... a) {
            ++calls;
            args = std::make_tuple(std::decay_t<Args>(a)...);
        };
    }
    bool wait(int n = 1) {
        return testsupport::waitUntil([this, n] { return calls >= n; });
    }
    template <std::size_t I>
    const auto& get() const {
        return std::get<I>(args);
    }
};

}  // namespace endpointtest
