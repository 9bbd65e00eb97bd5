// imclient: the instant-messaging client.
//
//     imclient [--data-dir DIR] [--config FILE] [--screenshot FILE]
//
// Starts the application: the window, the shared context with the server line of the
// configuration, the archived sign-in or the sign-in screen. --screenshot renders the window
// offscreen into FILE once it has settled and quits.
//
// With IMCLIENT_QUIT_AFTER_FIRST_FRAME=1 in the environment the program quits after the first
// frame that shows the main tabs with the conversation list in place (bench/startup), printing
// "first frame: <ms>" (milliseconds since main() began) on standard output.
#include "chat/screen/ChatWarmUp.h"
#include "foundation/AppPaths.h"
#include "foundation/DateFormat.h"
#include "foundation/SystemTimeEvents.h"
#include "foundation/Log.h"
#include "Subsystems.h"
#include "media/WebEngineWebPage.h"
#include "server/AppConfig.h"
#include "server/ClientConfig.h"
#include "server/videocache/VideoCacheProxy.h"
#include "shell/app/AppDelegate.h"
#include "shell/app/AppWindow.h"
#include "shell/tabs/MainTabsViewController.h"
#include "shell/tabs/MessageViewController.h"
#include "shell/navigation/NavigationController.h"
#include "signin/SignInScreens.h"
#include "ui/AppIcon.h"
#include "ui/AvatarImageProvider.h"
#include "ui/QmlBridges.h"
#include "ui/UiModule.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

bool hasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, std::strlen(name)) == 0) return true;
    return false;
}

// Time the window gets to settle (the start-up requests answer, the views load) before a
// screenshot is taken.
constexpr int kScreenshotSettleMs = 1500;

// Whether the main tabs are shown with the messages tab's rows in place.
bool mainTabsSettled(AppDelegate& delegate) {
    MainTabsViewController* tabs = delegate.signedIn() ? delegate.mainViewController() : nullptr;
    NavigationController* stack = tabs ? tabs->tab(MainTabsViewController::kMessagesTab) : nullptr;
    auto* messages = stack ? qobject_cast<MessageViewController*>(stack->rootViewController()) : nullptr;
    return messages && messages->listDelivered();
}

constexpr int kFirstFrameLimitMs = 20000;
bool firstFrameShown = false;

// Quits after the first frame of the settled main tabs, printing the time since `started`.
void quitAfterFirstFrame(QQuickWindow& window, AppDelegate& delegate, const QElapsedTimer& started) {
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&delegate, &started] {
        if (firstFrameShown || !mainTabsSettled(delegate)) return;
        firstFrameShown = true;
        const qint64 ms = started.elapsed();
        // What the start cost besides time: the avatar downloads it began.
        std::printf("avatar downloads started: %d\n", ui::AvatarImages::instance().fetchCount());
        std::printf("first frame: %lld\n", static_cast<long long>(ms));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    // The rows arriving give a frame; a root switch after them may not.
    QObject::connect(&delegate, &AppDelegate::rootChanged, &window, [&window] { window.update(); });
    // An account without conversations never gets a list: give up after a while.
    QTimer::singleShot(kFirstFrameLimitMs, &window, [] {
        if (firstFrameShown) return;
        std::fprintf(stderr, "imclient: no frame with the conversation list within %d ms\n", kFirstFrameLimitMs);
        QCoreApplication::exit(2);
    });
}

// Once the main tabs have shown their first frame, the chat screens are readied while the user
// looks at it (the first chat then opens as fast as later ones).
void readyChatsAfterFirstFrame(QQuickView& view, AppDelegate& delegate) {
    auto started = std::make_shared<bool>(false);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&view, &delegate, started] {
        if (*started || !mainTabsSettled(delegate)) return;
        *started = true;
        QTimer::singleShot(0, &view, [&view] { chat::ChatWarmUp::start(*view.engine(), view.contentItem()); });
    });
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer started;
    started.start();
    // Messages, media and settings are the user's alone.
    AppPaths::restrictNewFilesToUser();
    // A screenshot needs no display: render offscreen unless a platform was chosen.
    const bool screenshot = hasArgument(argc, argv, "--screenshot");
    if (screenshot && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (screenshot) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The web engine's sandbox refuses to run as root.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    media::initializeWebEngine();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("imclient"));
    QCoreApplication::setOrganizationName(QStringLiteral("imclient"));
    QCoreApplication::setApplicationVersion(QStringLiteral(IMCLIENT_VERSION));
    AppConfig::setVersions(QStringLiteral(IMCLIENT_VERSION), QStringLiteral("1"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Instant-messaging client"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Folder for all client data."),
                               QStringLiteral("DIR"));
    QCommandLineOption config(QStringLiteral("config"),
                              QStringLiteral("Configuration file (default: imclient.conf in the data folder)."),
                              QStringLiteral("FILE"));
    QCommandLineOption screenshotFile(QStringLiteral("screenshot"),
                                      QStringLiteral("Render the window offscreen to a PNG file once it has settled, then quit."),
                                      QStringLiteral("FILE"));
    parser.addOption(dataDir);
    parser.addOption(config);
    parser.addOption(screenshotFile);
    parser.process(app);

    if (parser.isSet(dataDir)) AppPaths::setDataDir(parser.value(dataDir));
    if (parser.isSet(config)) AppPaths::setConfigFile(parser.value(config));
    // The application's and its windows' icon (the desktop shows it in the title bar and task bar).
    QGuiApplication::setWindowIcon(ui::appIcon());

    std::printf("imclient %s\ndata folder: %s\nconfiguration: %s\n", IMCLIENT_VERSION,
                qPrintable(QDir::toNativeSeparators(AppPaths::dataDir())),
                qPrintable(QDir::toNativeSeparators(AppPaths::configFile())));
    std::fflush(stdout);

    // Dates are shown in the device's time zone, read once and again after each change of it.
    DateFormat::followTimeZoneChanges(*SystemTimeEvents::system());
    SystemTimeEvents::system()->start();

    // The video caching proxy of the process; the first chat screen starts it.
    VideoCacheProxy videoCache;
    VideoCacheProxy::setShared(&videoCache);

    // The screens, which the shell reaches through the screen factory and the sign-in screen maker.
    installSubsystems();
    AppDelegate::Options options;
    options.makeSignInScreen = &signin::makeSignInScreen;
    const ClientConfig::LoadResult loaded = ClientConfig::loadAndInstall();
    if (!loaded.config) {
        options.configError = loaded.error;
        std::fprintf(stderr,
                     "imclient: %s\nimclient: no server can be reached without it; the client stays signed out.\n",
                     qPrintable(loaded.error));
    }

    if (screenshot) UiSettings::setAnimationsEnabled(false);
    ui::useDefaultFonts();
    AppDelegate delegate(std::move(options));
    delegate.didFinishLaunching();
    shell::AppWindow window(delegate);
    if (!window.isReady()) return 1;

    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate, [&delegate](Qt::ApplicationState s) {
        switch (s) {
        case Qt::ApplicationActive: delegate.applicationDidBecomeActive(); break;
        case Qt::ApplicationInactive: delegate.applicationWillResignActive(); break;
        default: delegate.applicationDidEnterBackground(); break;
        }
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.applicationWillTerminate(); });
    window.show();
    readyChatsAfterFirstFrame(window.view(), delegate);
    if (qEnvironmentVariableIntValue("IMCLIENT_QUIT_AFTER_FIRST_FRAME") == 1)
        quitAfterFirstFrame(window.view(), delegate, started);

    if (parser.isSet(screenshotFile)) {
        const QString file = parser.value(screenshotFile);
        QTimer::singleShot(kScreenshotSettleMs, &app, [&window, file] {
            if (!window.grabToPng(file)) {
                std::fprintf(stderr, "imclient: cannot write the screenshot %s\n", qPrintable(file));
                QCoreApplication::exit(1);
                return;
            }
            std::printf("screenshot: %s\n", qPrintable(file));
            QCoreApplication::exit(0);
        });
    }
    return app.exec();
}
