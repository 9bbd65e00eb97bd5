#include "SignInFixture.h"

namespace signintest {
namespace {

class Env : public ::testing::Environment {
public:
    void TearDown() override { server_.reset(); }
    testsupport::DevServer& server() {
        if (!server_) {
            testsupport::DevServer::Options o;
            o.seedDemo = true;
            o.smsCode = kSmsCode;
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

testsupport::DevServer& devServer() { return g_env->server(); }

void connectToDevServer(TestContext& context) {
    testsupport::DevServer& server = devServer();
    const auto loaded = ClientConfig::load(server.clientConfigPath());
    ASSERT_TRUE(loaded.config.has_value()) << loaded.error.toStdString();
    ClientConfig::install(*loaded.config);
    context.ip->BASE_URL = server.httpBase();
    context.rest().sendToServer = true;
}

}  // namespace signintest
