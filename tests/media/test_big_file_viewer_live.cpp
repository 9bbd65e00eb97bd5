// The big-file viewer against the local server: a file uploaded as a chat file is opened through
// the screen factory, downloaded with progress, held by the server, paused, resumed to the right
// MD5 and opened in the preview; another file downloading brings the alert; a different file of
// the same name is neither appended to nor opened, and is replaced whole at the end.
#include "foundation/MLXLanguageManager.h"
#include "media/MX_WebViewController.h"
#include "media/MediaScreens.h"
#include "media/bigfile/BigFileService.h"
#include "media/bigfile/BigFileViewerController.h"
#include "server/BigFileDownloadManager.h"
#include "shell/app/AppWindow.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/MediaRoutes.h"
#include "support/DevServer.h"
#include "support/QmlHarness.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "ui/Alerts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSettings>
#include <QUrl>
#include <gtest/gtest.h>

namespace bigfileviewerlive {

using testsupport::waitUntil;

// All helpers get the server here, so they all ask for it with the same options, demo data
// included.
testsupport::DevServer& server() {
    testsupport::DevServer::Options o;
    o.seedDemo = true;
    return testsupport::suiteDevServer(o);
}

// The same seed gives the same bytes on every run, and another seed gives other bytes of the same
// length, which the same-name test relies on. The array can start uninitialized because the loop
// fills each byte with a value from 0 to 255.
QByteArray bytesOf(qint64 n, quint32 seed) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (qint64 i = 0; i < n; ++i) b[i] = static_cast<char>(gen.bounded(256));
    return b;
}

// A file that cannot be opened reads as empty, so a comparison with real content fails instead of
// stopping the test.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Blocks for up to 20 seconds. A timeout or a body that is not JSON gives an empty object, from
// which callers read "held" as false or 0.
QJsonObject get(const QString& pathAndQuery) {
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(server().httpBase() + pathAndQuery)));
    waitUntil([reply] { return reply->isFinished(); }, 20000);
    const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return o;
}

// A chat file as the client uploads it; "fileUrl" is its big-file download address.
struct Uploaded {
    QByteArray content;
    QString md5;
    QString name;
    QString url;
};

// The sender is 100002, while the viewer's manager belongs to 100001. The md5 and the address are
// the server's own answer; a failed upload shows as an empty url, which the tests check before
// going on.
Uploaded upload(const QByteArray& content, const QString& name) {
    const QJsonObject data = testsupport::uploadChatFile(server(), QStringLiteral("100002"), content, name);
    return {content, data.value(QStringLiteral("fileMd5")).toString(), name, data.value(QStringLiteral("fileUrl")).toString()};
}

class BigFileViewerLive : public ::testing::Test {
protected:
    BigFileViewerLive() {
        media::registerQmlTypes();
        stack.window = &window;
        stack.services.set<BigFileService>(BigFileService::over(&manager));
    }
    ~BigFileViewerLive() override {
        // The screens go while the manager and the window are still there. The language is reset
        // here as well, because a failed assertion can leave a test in English.
        stack.nav.reset();
        MLXLanguageManager::resetSystemLanguage();
        emit LanguageNotifier::instance()->languageChanged();
    }
    QString dir() const { return data.file("Documents/mirelux_pro/file"); }
    // The name comes from the md5 and not from the file name, so two files with the same name
    // never share a part file.
    QString part(const Uploaded& f) const { return dir() + QLatin1Char('/') + BigFileDownloadManager::partFileName(f.md5); }
    // The chat screen's stack with the viewer opened through the factory on it.
    BigFileViewerController* open(const Uploaded& f) {
        // Only the first call makes the stack. Later ones put their viewer on the same stack, so a
        // test can pop one viewer and open the next.
        if (!stack.nav) stack.show(new PlaceholderViewController(QStringLiteral("TalkViewController")));
        ViewControllerFactory::goBigFileViewerController(stack.nav.get(), f.name, dir(), f.md5, f.content.size(), f.url, true);
        // Null if the top screen is not the viewer, for instance when the route opened nothing.
        return qobject_cast<BigFileViewerController*>(stack.nav->topViewController());
    }
    // Tells the server to stop sending this file after that many bytes. It must come before the
    // tap that starts the download, or the file may already have gone through.
    void hold(const Uploaded& f, qint64 after) {
        EXPECT_TRUE(get(QStringLiteral("/dev/holdDownload?md5=%1&after=%2").arg(f.md5).arg(after)).value("held").toBool());
    }
    // How many downloads of this file the server is holding now. Tests wait for 1 to know that the
    // transfer has reached the hold and stands still.
    int held(const Uploaded& f) { return get(QStringLiteral("/dev/heldDownloads?md5=") + f.md5).value("held").toInt(); }
    void release(const Uploaded& f) { get(QStringLiteral("/dev/releaseDownload?md5=") + f.md5); }
    // Draws the current stack once for each language, with a fresh QML engine each time, and
    // expects no QML warnings. The language is switched before the engine loads, so its first
    // texts are already in that language.
    void grab(const QString& name, const QStringList& languages = {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        for (const QString& language : languages) {
            MLXLanguageManager::setUserLanguage(language);
            emit LanguageNotifier::instance()->languageChanged();
            testsupport::QmlHarness h;
            shell::setupEngine(h.engine());
            ASSERT_TRUE(h.loadInline(R"(
                import QtQuick
                import IMClient.UI
                import IMClient.Shell
                Item {
                    id: root
                    required property NavigationController navigation
                    required property UIWindow window
                    NavigationView { anchors.fill: parent; navigation: root.navigation }
                    ToastOverlay { anchors.fill: parent; window: root.window }
                })",
                                     {{QStringLiteral("navigation"), QVariant::fromValue(stack.nav.get())},
                                      {QStringLiteral("window"), QVariant::fromValue(&window)}}));
            // The scene must come to rest before the picture is taken, or it could catch a
            // half-drawn screen.
            h.settle();
            QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
            EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/file-viewer-%1-%2.png").arg(name, language)));
            EXPECT_EQ(h.warnings(), QStringList());
        }
        // Back to the default language, since the checks that follow a grab compare Chinese texts.
        MLXLanguageManager::resetSystemLanguage();
        emit LanguageNotifier::instance()->languageChanged();
    }

    testsupport::ScopedDataDir data;
    UIWindow window;
    BigFileDownloadManager manager{nullptr, QStringLiteral("100001")};
    ServiceRegistry::ScopedProviders providers;
    testsupport::InstalledRoutes<Routes::BigFileViewer> installed{media::install};
    testsupport::RouteRecorder<Routes::DocumentPreview> previews;
    // Declared last so that it is destroyed first: it points to the window and to a service over
    // the manager, and both must outlive its screens.
    testsupport::ScreenStack stack;
};

TEST_F(BigFileViewerLive, DownloadsWithProgressPausesResumesAndOpensThePreview) {
    const Uploaded f = upload(bytesOf(400000, 7), QStringLiteral("季度报告.pdf"));
    ASSERT_FALSE(f.url.isEmpty()) << server().output().toStdString();
    BigFileViewerController* screen = open(f);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), QStringLiteral("文件信息"));
    EXPECT_EQ(screen->buttonTitle(), QStringLiteral("下载文件"));
    // 400000 / 1024 is 390.625, shown rounded. No "done/" half appears because nothing has been
    // stored yet.
    EXPECT_EQ(screen->sizeText(), QStringLiteral("390.63KB"));
    grab(QStringLiteral("download"));

    // Held by the server after 150,000 bytes: progress shows, the button pauses.
    hold(f, 150000);
    screen->fireButtonClick();
    EXPECT_EQ(screen->buttonTitle(), QStringLiteral("暂停下载"));
    // The hold is at 150000 of 400000 bytes, a progress of 0.375. The limit of 0.37 leaves room
    // for the last bytes, which the server may have sent but the client not yet counted.
    ASSERT_TRUE(waitUntil([&] { return held(f) == 1 && screen->progress() >= 0.37; }));
    EXPECT_TRUE(screen->progressVisible());
    EXPECT_FALSE(QFile::exists(dir() + "/季度报告.pdf")) << "the bytes go to the part file";
    grab(QStringLiteral("downloading"));

    screen->fireButtonClick();  // pause
    EXPECT_EQ(screen->buttonState(), 2);
    EXPECT_EQ(screen->buttonTitle(), QStringLiteral("点击继续下载"));
    // Measured after the pause, when the part file should no longer grow. It may lag up to a tenth
    // behind what the server sent (135000 bytes at least) but cannot exceed the 150000 it let
    // through.
    const qint64 kept = QFileInfo(part(f)).size();
    EXPECT_GE(kept, 150000 * 9 / 10);
    EXPECT_LE(kept, 150000);
    // Only the total is checked, because the first half depends on how many bytes had arrived at
    // the pause.
    EXPECT_TRUE(screen->sizeText().endsWith(QStringLiteral("/390.63KB"))) << screen->sizeText().toStdString();
    // Let go only after the checks on the part file, so that none of the remaining 250000 bytes
    // could arrive and upset them.
    release(f);

    // Resumed from what the part holds, to the whole file with its MD5.
    screen->fireButtonClick();
    ASSERT_TRUE(waitUntil([&] { return screen->buttonState() == 0; }, 30000)) << screen->hint().toStdString();
    EXPECT_EQ(screen->buttonTitle(), QStringLiteral("打开文件"));
    EXPECT_FALSE(screen->progressVisible());
    EXPECT_FALSE(screen->hintVisible()) << "a new start clears the retry hint";
    const QString named = dir() + "/季度报告.pdf";
    // The hash covers the whole file, so it fails if the resumed bytes were joined at the wrong
    // offset, repeated or left out. toHex() gives lower case, which the server's md5 has to match.
    EXPECT_EQ(QCryptographicHash::hash(readAll(named), QCryptographicHash::Md5).toHex(), f.md5.toLatin1());
    EXPECT_FALSE(QFile::exists(part(f)));
    grab(QStringLiteral("open"));

    screen->fireButtonClick();
    ASSERT_EQ(previews.count<Routes::DocumentPreview>(), 1u);
    EXPECT_EQ(QUrl(previews.last<Routes::DocumentPreview>().localURL).toLocalFile(), named);
    EXPECT_EQ(previews.last<Routes::DocumentPreview>().fileName, QStringLiteral("季度报告.pdf"));

    // A new viewer of the same file opens it at once.
    stack.nav->popViewControllerAnimated(false);
    BigFileViewerController* again = open(f);
    EXPECT_EQ(again->buttonState(), 0);
}

TEST_F(BigFileViewerLive, AnotherFileDownloadingBringsTheAlertAndItsButtonStopsIt) {
    // The "<b>" in the name must show up as plain characters in the alert's message and not turn
    // the text bold.
    const Uploaded first = upload(bytesOf(300000, 11), QStringLiteral("<b>合同.zip"));
    const Uploaded second = upload(bytesOf(200000, 12), QStringLiteral("second.bin"));
    ASSERT_FALSE(first.url.isEmpty());
    // Stops the first download at 50000 of 300000 bytes, so it is still running when the second
    // viewer opens.
    hold(first, 50000);
    BigFileViewerController* a = open(first);
    a->fireButtonClick();
    ASSERT_TRUE(waitUntil([&] { return held(first) == 1; }));
    EXPECT_TRUE(manager.isDownloading());

    BigFileViewerController* b = open(second);
    // Opening the second viewer moves the manager's reports from a to b, though the running
    // download is still the first file's.
    EXPECT_EQ(manager.delegate(), b);
    // In English first: an alert keeps the texts of the language it was shown in. Closed unanswered.
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    emit LanguageNotifier::instance()->languageChanged();
    b->fireButtonClick();
    {
        auto* english = qobject_cast<UIAlertController*>(window.alerts()->top());
        ASSERT_TRUE(english);
        EXPECT_EQ(english->message(), QStringLiteral("\"<b>合同.zip\" is downloading in the background. Stop that download first?"));
        grab(QStringLiteral("alert"), {QStringLiteral("en")});
        // Taken down without tapping an action, so the question stays unanswered and the first
        // download must go on. The test then deletes the alert itself.
        window.alerts()->remove(english);
        delete english;
    }
    EXPECT_TRUE(manager.isDownloading());
    // The grab above put the default language back, so this second tap builds a new alert with
    // Chinese texts.
    b->fireButtonClick();
    auto* alert = qobject_cast<UIAlertController*>(window.alerts()->top());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QStringLiteral("提示"));
    EXPECT_EQ(alert->message(),
              QStringLiteral("\"<b>合同.zip\"正在后台下载中，请先停止该文件的下载，确认要这样做吗？"));
    EXPECT_EQ(alert->actionTitles(), QStringList{QStringLiteral("确定")});
    EXPECT_TRUE(manager.isCurrentFile(first.md5)) << "this file's download has not started";
    grab(QStringLiteral("alert"), {QStringLiteral("zh-Hans")});

    // Index 0 is the only action. It cancels the running download but does not start this screen's
    // own; that takes another tap.
    alert->tapAction(0);
    EXPECT_EQ(manager.getFileStatus(), BigFileDownloadManager::Cancelled);
    EXPECT_FALSE(manager.isCurrentFile(first.md5));
    EXPECT_EQ(b->buttonState(), 3) << "this screen stays as it was";
    release(first);

    // Now this file downloads; the other one's part stays for later.
    b->fireButtonClick();
    // State 0 means the second file is complete and ready to open; its bytes are then compared in
    // full.
    ASSERT_TRUE(waitUntil([&] { return b->buttonState() == 0; }, 30000));
    EXPECT_EQ(readAll(dir() + "/second.bin"), second.content);
    // Cancelling this way keeps the first file's bytes, up to the 50000 it was allowed, so it
    // could be resumed.
    EXPECT_GT(QFileInfo(part(first)).size(), 0);
}

TEST_F(BigFileViewerLive, AnotherMessagesFileOfTheSameNameIsNeitherAppendedToNorOpened) {
    const Uploaded f = upload(bytesOf(250000, 21), QStringLiteral("同名.bin"));
    ASSERT_FALSE(f.url.isEmpty());
    const QString named = dir() + "/同名.bin";
    // Each length sets its own trap: 100000 bytes could pass for an unfinished copy of the
    // 250000-byte file, and 250000 bytes for a finished one if only sizes were compared. The seeds
    // differ from 21, so the contents never match.
    struct Case {
        const char* name;
        QByteArray other;
    } cases[] = {
        {"shorter", bytesOf(100000, 99)},
        {"the same length", bytesOf(250000, 98)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case ends with the right file under this name, which the second would
        // otherwise find. The folder is made again because QFile does not create missing folders.
        QDir(dir()).removeRecursively();
        QDir().mkpath(dir());
        {
            QFile out(named);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.other);
        }
        BigFileViewerController* screen = open(f);
        // Known once the named file has been checked (the same length is read off the main thread).
        ASSERT_TRUE(waitUntil([&] {
            return manager.localFileState(named, f.md5, f.content.size()) != BigFileDownloadManager::LocalState::Checking;
        }));
        EXPECT_EQ(screen->buttonState(), 3) << "not taken for this file";
        // 250000 / 1024 is 244.14. The missing "done/" half shows that the other file's bytes are
        // not counted as progress.
        EXPECT_EQ(screen->sizeText(), QStringLiteral("244.14KB"));
        // Stops the download at 120000 bytes, so the named file can be compared while the new one
        // is incomplete.
        hold(f, 120000);
        screen->fireButtonClick();
        EXPECT_EQ(previews.count<Routes::DocumentPreview>(), 0u) << "never opened as this file";
        ASSERT_TRUE(waitUntil([&] { return held(f) == 1; }));
        EXPECT_EQ(readAll(named), c.other) << "the other file is not appended to";
        // The rest of the file may now come; only when it is whole does it take the other file's
        // place.
        release(f);
        ASSERT_TRUE(waitUntil([&] { return screen->buttonState() == 0; }, 30000));
        EXPECT_EQ(readAll(named), f.content) << "replaced whole once this file is complete";
        // Leaves the placeholder on top, so the next case opens a new viewer on the same stack.
        stack.nav->popViewControllerAnimated(false);
    }
}

}  // namespace bigfileviewerlive
