// What the launch writes to the diagnostic output about the outside services: this build comes
// from no store, and the log says what it is.
#include "ShellFixture.h"

namespace {

using shelltest::ShellTest;

TEST_F(ShellTest, TheLaunchLogNamesTheLinuxBuildAndNoStore) {
    testsupport::LogCapture log;
    launch();
    EXPECT_FALSE(log.contains(QStringLiteral("App Store"))) << log.all().toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("push: no push service on this platform (channel Linux desktop build from source)")))
        << log.all().toStdString();
}

}  // namespace
