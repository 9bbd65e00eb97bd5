// The big-file viewer's tables, headless: icons, size texts and the first state from what is on
// disk, parameters, canDownload NO, the manager's reports of another file, a non-web address.
// The download against the local server: test_big_file_viewer_live.cpp.
#include "foundation/MLXLanguageManager.h"
#include "media/MX_WebViewController.h"
#include "media/MediaScreens.h"
#include "media/bigfile/BigFileService.h"
#include "media/bigfile/BigFileViewerController.h"
#include "server/BigFileDownloadManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/MediaRoutes.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

namespace bigfileviewertest {

using testsupport::waitUntil;

// Creates the folder as well, since the tests remove it between cases. A failed ASSERT here leaves
// only this helper: the calling test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The screen on a stack of the test, with the manager as its account's.
class ViewerFixture : public ::testing::Test {
protected:
    // The service is set before any screen is shown, so each viewer finds this fixture's manager
    // and the tests can drive or inspect the same object.
    ViewerFixture() {
        media::registerQmlTypes();
        stack.window = &window;
        stack.services.set<BigFileService>(BigFileService::over(&manager));
    }
    ~ViewerFixture() override {
        // The screens go first, while the window and the manager they use still exist; the
        // language report that follows then reaches none of them.
        stack.nav.reset();
        MLXLanguageManager::resetSystemLanguage();
        emit LanguageNotifier::instance()->languageChanged();
    }
    QString dir() const { return data.file("Documents/mirelux_pro/file"); }
    BigFileViewerController* show(Routes::BigFileViewerArgs args) {
        return stack.show(new BigFileViewerController(std::move(args)));
    }
    testsupport::ScopedDataDir data;
    UIWindow window;
    BigFileDownloadManager manager{nullptr, QStringLiteral("100001")};
    // Declared after window and manager, and so destroyed before them, because it holds pointers
    // to both.
    testsupport::ScreenStack stack;
    testsupport::RouteRecorder<Routes::DocumentPreview> screens;
};

using BigFileViewerTables = ViewerFixture;

TEST(BigFileViewerIcons, ByTheEndOfTheNameAndByTheExtension) {
    // The picture name depends on how the file name ends, and case counts: "notes.txt" gives "txt"
    // but "NOTES.TXT" falls back to "FILE", as do an unlisted ending and an empty name. The doc,
    // docx and world endings share one picture.
    const std::pair<const char*, const char*> pictures[] = {
        {"setup.apk", "apk"},     {"a.dmg", "dmg"},       {"sheet.excel", "excel"}, {"run.exe", "exe"},
        {"data.json", "json"},    {"x.rar", "rar"},       {"notes.txt", "txt"},     {"report.doc", "world"},
        {"report.docx", "world"}, {"report.world", "world"}, {"a.xml", "xml"},      {"b.zip", "zip"},
        {"app.ipa", "IPA"},       {"photo.JPG", "FILE"},  {"paper.pdf", "FILE"},    {"NOTES.TXT", "FILE"},
        {"", "FILE"},
    };
    for (const auto& [name, image] : pictures)
        EXPECT_EQ(BigFileViewerController::imageNameFor(QString::fromUtf8(name)), QString::fromLatin1(image)) << name;

    // Here case does not count: "a.XLSX" gets the excel icon. The flag adds "_big" to the result,
    // related formats share an icon (tar and 7z both give zip), and a name with no known extension
    // gets "file_type_unknow".
    const std::tuple<const char*, bool, const char*> icons[] = {
        {"a.XLSX", false, "file_type_excel"}, {"a.gif", true, "file_type_gif_big"}, {"a.htm", false, "file_type_html"},
        {"a.JPEG", false, "file_type_jpg"},   {"a.mp4", false, "file_type_mp4"},    {"a.pdf", true, "file_type_pdf_big"},
        {"a.png", false, "file_type_png"},    {"a.pptx", false, "file_type_ppt"},   {"a.rar", false, "file_type_rar"},
        {"a.txt", false, "file_type_txt"},    {"a.apk", false, "file_type_apk"},    {"a.docx", false, "file_type_word"},
        {"a.tar", false, "file_type_zip"},    {"a.7z", true, "file_type_zip_big"},  {"README", false, "file_type_unknow"},
        {"a.bin", true, "file_type_unknow_big"}, {"", false, "file_type_unknow"},
    };
    for (const auto& [name, big, image] : icons)
        EXPECT_EQ(BigFileViewerController::getFileIconByExtention(QString::fromUtf8(name), big), QString::fromLatin1(image))
            << name;
}

TEST_F(BigFileViewerTables, SizeTextsAndTheFirstStateComeFromWhatIsOnDisk) {
    // A text that is no MD5 names the part file by its hash; the named file then counts by its size.
    const QString md5 = QStringLiteral("no-md5");
    const QString part = dir() + QLatin1Char('/') + BigFileDownloadManager::partFileName(md5);
    // Sizes are divided by 1024: 1536 bytes read "1.50KB", 1048576 read "1.00MB", and 1023 is
    // still given in bytes. The "done/total" form and the bar are expected only where a part file
    // exists. Button 0 means open, 3 means download.
    struct Case {
        const char* name;
        qint64 length;
        qint64 partBytes;  // -1: no part file
        bool namedComplete;
        const char* size;
        int button;
        bool bar;
    } cases[] = {
        {"a third downloaded", 1536, 512, false, "512字节/1.50KB", 3, true},
        {"complete", 1536, -1, true, "1.50KB", 0, false},
        {"a megabyte, nothing yet", 1048576, -1, false, "1.00MB", 3, false},
        {"just under a kilobyte", 1023, -1, false, "1023字节", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one md5 and so one part file name. Without this, the 512 bytes of the
        // first case would still be there for the third and show as progress.
        QDir(dir()).removeRecursively();
        if (c.partBytes >= 0) writeFile(part, QByteArray(c.partBytes, 'p'));
        if (c.namedComplete) writeFile(dir() + "/a.bin", QByteArray(c.length, 'n'));
        // No case taps the button, so the address is never contacted; the state comes from the
        // folder alone.
        BigFileViewerController* screen = show({"a.bin", dir(), md5, c.length, "http://127.0.0.1:1/a", true});
        EXPECT_EQ(screen->sizeText(), QString::fromUtf8(c.size));
        EXPECT_EQ(screen->buttonState(), c.button);
        EXPECT_EQ(screen->progressVisible(), c.bar);
        if (c.bar) {
            // For the first case this is 512 / 1536, one third.
            EXPECT_DOUBLE_EQ(screen->progress(), double(c.partBytes) / double(c.length));
        }
        EXPECT_EQ(screen->buttonTitle(), c.button == 0 ? QStringLiteral("打开文件") : QStringLiteral("下载文件"));
        EXPECT_EQ(manager.delegate(), screen) << "the shown viewer hears the manager";
    }
    // Dropping the stack destroys the last viewer, which must take itself off the manager;
    // otherwise the manager would report to a deleted screen.
    stack.nav.reset();
    EXPECT_EQ(manager.delegate(), nullptr) << "a viewer that goes stops hearing it";
}

TEST_F(BigFileViewerTables, NamesStayInTheFolderAndInvalidParametersNeverDownload) {
    // Only the last component of the name is used, with both kinds of slash as separators: "../x"
    // becomes "x" in the folder, and "..\\..\\c.txt" becomes "c.txt". Names that leave nothing
    // usable (empty, "..", "dir/") have no local path. A negative length keeps its path but is
    // still invalid, and a blank folder gives no path even for a good name.
    struct Case {
        const char* name;
        qint64 length;
        const char* dir;  // null: the received-files folder
        const char* local;  // expected local path under the folder; null: none
        bool valid;
    } cases[] = {
        {"../x", 10, nullptr, "x", true},
        {"a/b", 10, nullptr, "b", true},
        {"..\\..\\c.txt", 10, nullptr, "c.txt", true},
        {"", 10, nullptr, nullptr, false},
        {"..", 10, nullptr, nullptr, false},
        {"dir/", 10, nullptr, nullptr, false},
        {"ok.bin", -5, nullptr, "ok.bin", false},
        {"ok.bin", 10, "   ", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the invalid-parameters message of an earlier case cannot
        // satisfy the check of a later one.
        testsupport::LogCapture log;
        const QString folder = c.dir ? QString::fromLatin1(c.dir) : dir();
        BigFileViewerController* screen =
            show({QString::fromUtf8(c.name), folder, QStringLiteral("abc"), c.length, "http://127.0.0.1:1/x", true});
        // A null entry in the table expects an empty string, not the bare folder path.
        EXPECT_EQ(screen->getLocalFilePath(), c.local ? dir() + QLatin1Char('/') + QString::fromUtf8(c.local) : QString());
        EXPECT_EQ(screen->checkInitParams(), c.valid);
        EXPECT_EQ(log.contains(QStringLiteral("无效的文件信息参数")), !c.valid);
        if (c.length < 0) {
            EXPECT_EQ(screen->fileLength(), 0) << "a negative length is kept as 0";
        }
        EXPECT_EQ(screen->fileName(), QString::fromUtf8(c.name)) << "the name shows as given";
        if (!c.valid) {
            // The tap is made only in the invalid cases; a valid one would start a real request to
            // the address.
            screen->fireButtonClick();
            EXPECT_EQ(manager.downloadTask(), nullptr) << "nothing starts";
            EXPECT_FALSE(manager.isCurrentFile(QStringLiteral("abc")));
        }
        // The manager is shared by all the cases, so each ends with a cancel before the next
        // screen is shown.
        manager.cancelTask(false);
    }
}

TEST_F(BigFileViewerTables, OnlyOpensWhenItMayNotDownloadAndHearsOnlyItsOwnFile) {
    // canDownload NO: "打开文件" without a file, and a tap opens the preview of the local path.
    BigFileViewerController* onlyOpen = show({"名单.xlsx", dir(), "m", 100, "http://127.0.0.1:1/x", false});
    EXPECT_EQ(onlyOpen->buttonTitle(), QStringLiteral("打开文件"));
    onlyOpen->fireButtonClick();
    ASSERT_EQ(screens.count<Routes::DocumentPreview>(), 1u);
    // The route carries a URL, so it is turned back into a path before comparing; the Chinese name
    // may be percent-encoded in it.
    EXPECT_EQ(QUrl(screens.last<Routes::DocumentPreview>().localURL).toLocalFile(), dir() + "/名单.xlsx");
    EXPECT_EQ(screens.last<Routes::DocumentPreview>().fileName, QStringLiteral("名单.xlsx"));

    // The manager's current file in upper case is this screen's file in lower case.
    const QString md5 = QStringLiteral("a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5");
    BigFileViewerController* own = show({"own.bin", dir(), md5, 100, "http://127.0.0.1:1/x", true});
    // Started on the manager, not by a tap, so the screen can learn of it only through the
    // manager's report. The ids differ in case alone, and state 1 must be there as soon as the
    // call returns.
    manager.startTask(md5.toUpper(), 0, dir(), "own.bin", 100, "http://127.0.0.1:1/x");
    EXPECT_EQ(own->buttonState(), 1) << "the start report of its own file shows it downloading";
    manager.pauseTask();
    EXPECT_EQ(own->buttonState(), 2);
    EXPECT_EQ(own->buttonTitle(), QStringLiteral("点击继续下载"));

    // Another file's reports are only logged.
    BigFileViewerController* other = show({"other.bin", dir(), "ffff", 100, "http://127.0.0.1:1/x", true});
    // Joins the visible texts into one string, so a change in any of them shows up in a single
    // comparison.
    const QString before = other->sizeText() + other->buttonTitle() + other->hint();
    // Starts after the screen is shown, so only lines logged by the six calls below are searched.
    testsupport::LogCapture log;
    other->onPreExecute(md5);
    other->onProgressUpdate(md5, 0.5);
    other->onPause(md5);
    other->onPostExecute_onException(md5, "x");
    other->onPostExecute_onSucess(md5, "/x");
    other->onCancel(md5);
    EXPECT_EQ(other->sizeText() + other->buttonTitle() + other->hint(), before);
    EXPECT_EQ(other->buttonState(), 3);
    for (const char* name : {"onPreExecute", "onProgressUpdate", "onPause", "onPostExecute_onException",
                             "onPostExecute_onSucess", "onCancel"})
        EXPECT_TRUE(log.contains(QStringLiteral("[文件查看界面-观察者实现类中-非当前任务] %1被调用了！").arg(QLatin1String(name))))
            << name;
}

TEST_F(BigFileViewerTables, AnAddressThatIsNotTheWebIsNeverFetched) {
    BigFileViewerController* screen = show({"f.bin", dir(), "m", 100, "file:///etc/passwd", true});
    screen->fireButtonClick();
    // A refused address ends in state 2, the same one a pause gives, so the button offers to go on
    // and not to start afresh. The wait allows for a report that comes after the tap has returned.
    ASSERT_TRUE(waitUntil([&] { return screen->buttonState() == 2; }));
    EXPECT_FALSE(QFile::exists(dir() + "/f.bin"));
    // QFileInfo gives size 0 for a missing file too, so this holds whether the part file was never
    // made or was left empty.
    EXPECT_EQ(QFileInfo(dir() + QLatin1Char('/') + BigFileDownloadManager::partFileName("m")).size(), 0);
    EXPECT_TRUE(screen->hintVisible());
}

}  // namespace bigfileviewertest
