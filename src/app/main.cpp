// imclient: the instant-messaging client.
#include "foundation/AppPaths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
    parser.addOption(dataDir);
    parser.addOption(config);
    parser.process(app);

    if (parser.isSet(dataDir)) AppPaths::setDataDir(parser.value(dataDir));
    if (parser.isSet(config)) AppPaths::setConfigFile(parser.value(config));

    std::printf("imclient %s\ndata folder: %s\nconfiguration: %s\n", IMCLIENT_VERSION,
                qPrintable(QDir::toNativeSeparators(AppPaths::dataDir())),
                qPrintable(QDir::toNativeSeparators(AppPaths::configFile())));
    return 0;
}
