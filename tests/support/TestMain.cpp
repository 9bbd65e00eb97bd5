// The main() of every test executable: a Qt application (offscreen) around GoogleTest, so that
// tests can use the event loop, timers, images and sockets.
#include <QEvent>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // Tests talk to loopback only: no time queries to public servers.
    if (qEnvironmentVariableIsEmpty("IMCLIENT_NTP_SERVER")) qputenv("IMCLIENT_NTP_SERVER", "off");
    // Each test process keeps its settings and files in a folder of its own, so that processes run
    // side by side (ctest -j) never read each other's language or account.
    QTemporaryDir data;
    if (data.isValid()) qputenv("XDG_DATA_HOME", data.path().toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // Objects the last test let go with deleteLater() after its last event loop (sockets, replies,
    // timers) are deleted here, before the application goes: its destructor drops the pending
    // deletions without running them, and the leak check would report each such object.
    for (int round = 0; round < 4; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
