// imclient: the instant-messaging client.
#include "foundation/AppPaths.h"
#include "ui/DemoScreen.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
bool hasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0 || std::strncmp(argv[i], name, std::strlen(name)) == 0) return true;
    return false;
}
}  // namespace

int main(int argc, char** argv) {
    // A screenshot needs the GUI but no display: render offscreen unless a platform was chosen.
    const bool screenshot = hasArgument(argc, argv, "--screenshot");
    if (screenshot && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app(screenshot ? new QGuiApplication(argc, argv)
                                                     : new QCoreApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("imclient"));
    QCoreApplication::setOrganizationName(QStringLiteral("imclient"));
    QCoreApplication::setApplicationVersion(QStringLiteral(IMCLIENT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Instant-messaging client"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Folder for all client data."),
                               QStringLiteral("DIR"));
    QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Configuration file (default: imclient.conf in the data folder)."),
                              QStringLiteral("FILE"));
    QCommandLineOption screenshotFile(QStringLiteral("screenshot"),
                                      QStringLiteral("Render the window offscreen to a PNG file once it has settled, then quit."),
                                      QStringLiteral("FILE"));
    parser.addOption(dataDir);
    parser.addOption(config);
    parser.addOption(screenshotFile);
    parser.process(*app);

    if (parser.isSet(dataDir)) AppPaths::setDataDir(parser.value(dataDir));
    if (parser.isSet(config)) AppPaths::setConfigFile(parser.value(config));

    if (parser.isSet(screenshotFile)) return ui::writeDemoScreenshot(parser.value(screenshotFile)) ? 0 : 1;

    std::printf("imclient %s\ndata folder: %s\nconfiguration: %s\n", IMCLIENT_VERSION,
                qPrintable(QDir::toNativeSeparators(AppPaths::dataDir())),
                qPrintable(QDir::toNativeSeparators(AppPaths::configFile())));
    return 0;
}
