/*
 * Starts the suite's local server with demo data and the fixed SMS code, and aims a test context
 * at it once the client config has loaded, before requests may pass.
 */
#include "SignInFixture.h"

namespace signintest {

testsupport::DevServer& devServer() {
    testsupport::DevServer::Options o;
    o.seedDemo = true;
    o.smsCode = kSmsCode;
    return testsupport::suiteDevServer(o);
}

void connectToDevServer(TestContext& context) {
    testsupport::DevServer& server = devServer();
    const auto loaded = ClientConfig::load(server.clientConfigPath());
    ASSERT_TRUE(loaded.config.has_value()) << loaded.error.toStdString();
    ClientConfig::install(*loaded.config);
    context.ip->BASE_URL = server.httpBase();
    context.rest().sendToServer = true;
}

}  // namespace signintest
