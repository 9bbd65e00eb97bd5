#include "ServerTestEnv.h"

#include "storage/SecretStore.h"

#include <gtest/gtest.h>
#include <memory>

namespace servertest {
namespace {

class Env : public ::testing::Environment {
public:
    void SetUp() override {
        // Secrets stay in memory: no keychain and no file outside the test's folders.
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
    }
    void TearDown() override {
        server_.reset();
        SecretStore::setShared(nullptr);
    }
    testsupport::DevServer& server() {
        if (!server_) {
            testsupport::DevServer::Options o;
            o.seedDemo = true;
            server_ = std::make_unique<testsupport::DevServer>(o);
            started_ = server_->start();
        }
        EXPECT_TRUE(started_) << server_->errorText().toStdString();
        return *server_;
    }

private:
    std::unique_ptr<testsupport::DevServer> server_;
    bool started_ = false;
};

Env* const g_env = static_cast<Env*>(::testing::AddGlobalTestEnvironment(new Env));

}  // namespace

testsupport::DevServer& server() { return g_env->server(); }

ClientConfig installServerConfig() {
    const auto loaded = ClientConfig::load(server().clientConfigPath());
    EXPECT_TRUE(loaded.config.has_value()) << loaded.error.toStdString();
    if (loaded.config) ClientConfig::install(*loaded.config);
    return loaded.config.value_or(ClientConfig());
}

}  // namespace servertest
