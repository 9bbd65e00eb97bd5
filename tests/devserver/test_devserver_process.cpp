// The local server as a process: command line, ready line, settings kept across starts.
#include "server/ClientConfig.h"
#include "support/DevServer.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(DevServerProcess, PrintsTheReadyLineAndKeepsItsSettings) {
    testsupport::DevServer server;
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    EXPECT_TRUE(QRegularExpression("^http://127\\.0\\.0\\.1:\\d+$").match(server.httpBase()).hasMatch());
    EXPECT_TRUE(QRegularExpression("^ws://127\\.0\\.0\\.1:\\d+$").match(server.imAddress()).hasMatch());
    const auto first = ClientConfig::load(server.clientConfigPath());
    ASSERT_TRUE(first.config) << first.error.toStdString();
    EXPECT_TRUE(first.config->routeFileUrl.startsWith(server.httpBase()));

    server.stop();
    EXPECT_FALSE(server.isRunning());
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    const auto second = ClientConfig::load(server.clientConfigPath());
    ASSERT_TRUE(second.config);
    EXPECT_EQ(second.config->signingKey, first.config->signingKey);
    EXPECT_EQ(second.config->cipherIv, first.config->cipherIv);
    EXPECT_TRUE(second.config->routeFileUrl.startsWith(server.httpBase()));
}

TEST(DevServerProcess, RefusesABadCommandLine) {
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{}, "--data DIR is required"},
        {{"--data", "/tmp/x-devserver-unused", "--http-port", "70000"}, "bad --http-port"},
        {{"--data", "/tmp/x-devserver-unused", "--im-port", "x"}, "bad --im-port"},
        {{"--data", "/tmp/x-devserver-unused", "--im-sign-in-timeout", "0"}, "bad --im-sign-in-timeout"},
        {{"--data", "/tmp/x-devserver-unused", "--http-request-timeout", "x"}, "bad --http-request-timeout"},
        {{"--data", "/tmp/x-devserver-unused", "--http-idle-timeout", "99999999999"}, "bad --http-idle-timeout"},
    };
    for (const auto& c : cases) {
        QProcess p;
        p.start(testsupport::DevServer::executablePath(), c.args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_TRUE(p.readAllStandardError().contains(c.says)) << c.says;
        EXPECT_FALSE(p.readAllStandardOutput().contains("devserver ready"));
    }
}

}  // namespace
