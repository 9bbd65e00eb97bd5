#pragma once
// A suite of tests against one local server, driven through the REST client as users who register
// and sign in once per suite. `as("ann", path, body)` posts as that user.
#include "server/ClientConfig.h"
#include "server/QX_HttpRestHelper.h"
#include "server/ToastWindow.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace devservertest {

struct QuietToasts : ToastWindow {
    void removeToast() override {}
    void showToastWarn(const QString&) override {}
    void showToastError(const QString&) override {}
};

struct Reply {
    bool ok = false;
    QVariant object;
};

class RestUsersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        server_ = new testsupport::DevServer();
        started_ = server_->start();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        users_.clear();  // they lived on that server only
        SecretStore::setShared(nullptr);
    }

    void SetUp() override {
        ASSERT_TRUE(started_) << server_->errorText().toStdString();
        const auto loaded = ClientConfig::load(server_->clientConfigPath());
        ASSERT_TRUE(loaded.config.has_value());
        ClientConfig::install(*loaded.config);
        ip_->BASE_URL = server_->httpBase();
        helper_ = std::make_unique<QX_HttpRestHelper>(&toasts_, ip_, &manager_);
    }

    Reply post(const QString& path, const QVariantMap& params) {
        auto out = std::make_shared<std::optional<Reply>>();
        helper_->post_interface(path, params, [out](bool ok, const QVariant& o) { *out = Reply{ok, o}; });
        EXPECT_TRUE(testsupport::waitUntil([out] { return out->has_value(); })) << path.toStdString();
        return out->value_or(Reply());
    }
    Reply as(const QString& who, const QString& path, const QVariantMap& params) {
        user_ = users_.at(who);
        return post(path, params);
    }
    QString id(const QString& who) const { return users_.at(who)->userUidText(); }

    // Registers (account names need no SMS code) and signs in each user once per suite; the
    // account name is the user's name with the suffix.
    void ensureUsers(const QStringList& names, const QString& accountSuffix) {
        for (const QString& name : names) {
            if (users_.count(name)) continue;
            user_ = nullptr;
            const QString account = name + accountSuffix;
            post("api/auth/addUser", {{"mobile", account}, {"password", "pw"}, {"nickname", name}});
            const Reply login = post("api/auth/login", {{"loginType", "1"}, {"userName", account}, {"password", "pw"}});
            ASSERT_TRUE(login.ok) << name.toStdString();
            users_[name] = std::make_shared<IMLoginUser>(IMLoginUser::fromMap(login.object.toMap().value("authed_info").toMap()));
        }
    }

    static inline testsupport::DevServer* server_ = nullptr;
    static inline bool started_ = false;
    static inline std::map<QString, IMLoginUserPtr> users_;
    testsupport::ScopedDataDir dataDir_;
    std::shared_ptr<IPServer> ip_ = std::make_shared<IPServer>();
    IMLoginUserPtr user_;
    HttpServiceManager manager_{[this] { return user_; }};
    QuietToasts toasts_;
    std::unique_ptr<QX_HttpRestHelper> helper_;
};

}  // namespace devservertest
