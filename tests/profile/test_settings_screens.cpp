// The settings screens over a recording service: the list and where its rows lead, the cache size
// and its clearing, sign-out and the deletion dialog, the language and font-size choices and the
// rebuild that follows them, about and suggestions, the message-tone switch, privacy and the
// add-me ways, and the app icon chooser.
#include "ProfileFixture.h"

#include "foundation/CustomFontSizeTool.h"
#include "foundation/UserDefaults.h"
#include "profile/AboutmlxViewController.h"
#include "profile/CacheFolder.h"
#include "profile/ChangeIconViewController.h"
#include "profile/ChooseLanguageViewController.h"
#include "profile/NewmsgNoticeViewController.h"
#include "profile/PrivacyViewController.h"
#include "profile/ProfileScreens.h"
#include "profile/SetFontSizeViewController.h"
#include "profile/SettingViewController.h"
#include "server/videocache/VideoCacheProxy.h"
#include "server/videocache/VideoCacheStore.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/ProfileRoutes.h"
#include "storage/UserDefaultsToolKits.h"
#include "support/RouteRecorder.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace profile;

namespace profiletest {
namespace {

// A file of that many bytes.
void writeFile(const QString& path, qint64 bytes) {
    // Opening a file for writing does not create the folders above it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Setting the length writes no data, so on a file system with sparse files even the gigabyte
    // sizes below are made quickly and take little room.
    ASSERT_TRUE(f.resize(bytes));
}

// The settings list over a caches folder inside the test's own directory. The folder does not
// exist until a test writes into it. Measuring and clearing finish later than the call that starts
// them, so show() waits for the first measurement, and a test that clears the cache waits once
// more before it looks at the result.
class SettingScreen : public ProfileTest {
protected:
    SettingViewController* show(const QString& caches) {
        // Each call builds a new screen, which measures the folder afresh; tests call show() again
        // after changing the files.
        auto* screen = stack_.show(new SettingViewController(service_, caches));
        EXPECT_TRUE(waitForCacheWork(screen));
        return screen;
    }
    // Connects after the work has been started, so it relies on the signal being delivered while
    // waitUntil runs. A signal sent before the connection would be missed, and the wait would end
    // with false.
    static bool waitForCacheWork(SettingViewController* screen) {
        bool done = false;
        // Disconnected before returning: the screen reports later cache work too, and `done` is gone.
        const QMetaObject::Connection connection =
            QObject::connect(screen, &SettingViewController::cacheWorkDone, screen, [&done] { done = true; });
        const bool finished = testsupport::waitUntil([&done] { return done; }, 10000);
        QObject::disconnect(connection);
        return finished;
    }
    QString caches() const { return dir_.file(QStringLiteral("caches-under-test")); }
};

TEST_F(SettingScreen, SevenRowsInOrderWithTheirHeights) {
    SettingViewController* screen = show(caches());
    QStringList titles;
    QList<int> heights;
    for (const QVariant& row : screen->rows()) {
        const QVariantMap m = row.toMap();
        // The suffix is appended as it stands, without translation; a row that has none adds an
        // empty string.
        titles << mlxTr(m.value("key").toString()) + m.value("suffixKey").toString();
        heights << m.value("height").toInt();
    }
    EXPECT_EQ(titles, (QStringList{"账户与安全", "最新消息通知", "隐私", "关于IMClient", "清除缓存", "字体大小", "切换语言"}));
    EXPECT_EQ(heights, (QList<int>{60, 50, 50, 50, 50, 50, 60}));
    EXPECT_EQ(screen->title(), QStringLiteral("设置"));
}

TEST_F(SettingScreen, RowsOpenTheirScreens) {
    testsupport::RouteRecorder<Routes::AccountSafety, Routes::NewmsgNotice, Routes::Privacy, Routes::Aboutmlx,
                               Routes::SetFontSize, Routes::ChooseLanguage>
        opened;
    SettingViewController* screen = show(caches());
    // Row 4 is left out because it asks a question instead of opening a screen; it is tapped
    // separately below.
    for (int row : {0, 1, 2, 3, 5, 6}) screen->didSelectRow(row);
    EXPECT_EQ(opened.count<Routes::AccountSafety>(), 1u);
    EXPECT_EQ(opened.count<Routes::NewmsgNotice>(), 1u);
    EXPECT_EQ(opened.count<Routes::Privacy>(), 1u);
    EXPECT_EQ(opened.count<Routes::Aboutmlx>(), 1u);
    EXPECT_EQ(opened.count<Routes::SetFontSize>(), 1u);
    EXPECT_EQ(opened.count<Routes::ChooseLanguage>(), 1u);
    // The cache row asks before clearing.
    screen->didSelectRow(4);
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->title(), QStringLiteral("清除缓存"));
    EXPECT_EQ(topAlert()->actionTitles(), (QStringList{"取消", "确定"}));
}

TEST_F(SettingScreen, CacheSizeTexts) {
    struct Case {
        qint64 bytes;
        const char* text;
    };
    // The unit changes only above 1048576 bytes: exactly that many are 1048576 / 1024 = 1024.00KB,
    // and one more byte gives 1.00MB. There is no larger unit, so 5 GB read 5 * 1024 = 5120.00MB.
    const Case cases[] = {{0, "0.00KB"}, {1024, "1.00KB"}, {1048576, "1024.00KB"}, {1048577, "1.00MB"},
                          {5LL * 1024 * 1024 * 1024, "5120.00MB"}};
    for (const Case& c : cases) EXPECT_EQ(CacheFolder::sizeText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST_F(SettingScreen, TheRowShowsTheSizeOfTheCachesFolder) {
    // Absent: nothing to measure.
    EXPECT_EQ(show(caches())->cacheSize(), QStringLiteral("0.00KB"));
    // The file lies in a subfolder, so the right size also shows that the folder is measured
    // recursively.
    writeFile(caches() + "/ImageCache/a", 1048576);
    EXPECT_EQ(show(caches())->cacheSize(), QStringLiteral("1024.00KB"));
    // One byte more takes the total past the limit, and the text changes its unit.
    writeFile(caches() + "/b", 1);
    EXPECT_EQ(show(caches())->cacheSize(), QStringLiteral("1.00MB"));
}

TEST_F(SettingScreen, SizesAreSummedInSixtyFourBits) {
    // Sparse files: 3 GB and 2 GB overflow 32 bits and lose bytes in single precision.
    writeFile(caches() + "/big1", 3LL * 1024 * 1024 * 1024 + 1);
    // The total is 5368709121 bytes. Cut to 32 bits it would be 1073741825, and a float, whose
    // steps are 512 at this size, would drop the last byte.
    writeFile(caches() + "/big2", 2LL * 1024 * 1024 * 1024);
    EXPECT_EQ(CacheFolder::size(caches()), 5LL * 1024 * 1024 * 1024 + 1);
}

TEST_F(SettingScreen, ClearingRemovesFilesKeepsFoldersAndNeverFollowsLinks) {
    // Two files at different depths, 100 + 10 = 110 bytes, beside two links whose target has 42.
    // Following either link would show up in the sum.
    writeFile(caches() + "/ImageCache/a.png", 100);
    writeFile(caches() + "/deep/er/b", 10);
    const QString outside = dir_.file(QStringLiteral("kept/precious.txt"));
    writeFile(outside, 42);
    ASSERT_TRUE(QFile::link(outside, caches() + "/link-to-file"));
    ASSERT_TRUE(QFile::link(QFileInfo(outside).absolutePath(), caches() + "/link-to-folder"));
    // Links are not counted.
    EXPECT_EQ(CacheFolder::size(caches()), 110);

    SettingViewController* screen = show(caches());
    screen->didSelectRow(4);
    ASSERT_TRUE(tapAlert(QStringLiteral("确定")));
    // show() used up the report of the first measurement, so this wait is for the clearing.
    ASSERT_TRUE(waitForCacheWork(screen));
    // After clearing, the row reads "0k", not the "0.00KB" that a fresh measurement of nothing
    // gives.
    EXPECT_EQ(screen->cacheSize(), QStringLiteral("0k"));
    EXPECT_TRUE(QFileInfo(caches() + "/ImageCache").isDir());
    EXPECT_TRUE(QFileInfo(caches() + "/deep/er").isDir());
    EXPECT_FALSE(QFileInfo::exists(caches() + "/ImageCache/a.png"));
    // QFileInfo::exists() looks through a link at its target, which is still there; isSymLink()
    // asks about the link itself.
    EXPECT_FALSE(QFileInfo(caches() + "/link-to-file").isSymLink());
    EXPECT_FALSE(QFileInfo(caches() + "/link-to-folder").isSymLink());
    // What the links pointed at survives.
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_EQ(QFileInfo(outside).size(), 42);
}

TEST_F(SettingScreen, ClearingAlsoEmptiesTheRunningVideoCache) {
    // A video kept by an earlier run, in the caches folder where the proxy keeps them.
    const QString videos = caches() + QStringLiteral("/VideoCache");
    {
        // The block ends the store's life before the proxy opens the same folder, as the end of an
        // earlier run would.
        VideoCacheStore store(videos, 1 << 20);
        const QString key = VideoCacheStore::keyFor(QStringLiteral("http://h.test/v.mp4"));
        store.setInfo(key, QStringLiteral("http://h.test/v.mp4"), QStringLiteral("video/mp4"), 1000);
        store.pin(key);
        ASSERT_TRUE(store.write(key, 0, QByteArray(1000, 'v')));
        store.unpin(key);
    }
    VideoCacheProxy proxy({videos, 1 << 20});
    // The screen is given only a folder, so the running proxy is made known to the process before
    // the cache is cleared.
    VideoCacheProxy::setShared(&proxy);
    ASSERT_TRUE(proxy.start());
    // The proxy has to know the 1000 bytes first, or the zero after clearing would say nothing.
    ASSERT_EQ(proxy.totalCacheLength(), 1000);

    SettingViewController* screen = show(caches());
    EXPECT_NE(screen->cacheSize(), QStringLiteral("0.00KB")) << "the videos count in the size shown";
    screen->didSelectRow(4);
    ASSERT_TRUE(tapAlert(QStringLiteral("确定")));
    ASSERT_TRUE(waitForCacheWork(screen));
    EXPECT_EQ(proxy.totalCacheLength(), 0) << "the proxy forgot the videos whose files went";
    // The files on disk are checked apart from the proxy's own count, as either could be emptied
    // without the other.
    EXPECT_TRUE(QDir(videos).entryList(QDir::Files).isEmpty());
}

TEST_F(SettingScreen, CancelLeavesTheCacheAlone) {
    writeFile(caches() + "/a", 10);
    SettingViewController* screen = show(caches());
    screen->didSelectRow(4);
    ASSERT_TRUE(tapAlert(QStringLiteral("取消")));
    // Gives any clearing that was queued by mistake the chance to run before the file is looked
    // for.
    testsupport::drainMainQueue();
    EXPECT_TRUE(QFileInfo::exists(caches() + "/a"));
    // 10 / 1024 is 0.0098, shown as 0.01.
    EXPECT_EQ(screen->cacheSize(), QStringLiteral("0.01KB"));
}

TEST_F(SettingScreen, FoldersThatHoldMoreThanCachesAreRefused) {
    // A database beside the caches makes the data directory a folder that must not be emptied.
    writeFile(dir_.file("Documents/im_message.db"), 10);
    // Folders that hold the user's files, the whole system, the caches of other programs or the
    // application's own data, and last an empty path.
    const QString refused[] = {QDir::homePath(), QDir::rootPath(),
                               QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation), dir_.path(),
                               QString()};
    for (const QString& folder : refused) {
        // Measuring and cleaning have to refuse by themselves, not only isSafe(). As clean() is
        // called here on the home and root folders, the refusal must come before anything is
        // removed.
        EXPECT_FALSE(CacheFolder::isSafe(folder)) << folder.toStdString();
        EXPECT_EQ(CacheFolder::size(folder), 0) << folder.toStdString();
        EXPECT_TRUE(CacheFolder::clean(folder).refused) << folder.toStdString();
    }
    // A link standing for the caches folder is not followed.
    ASSERT_TRUE(QDir().mkpath(dir_.file("Documents/sub")));
    // The link is named like a caches folder but leads to the documents, so judging by the path
    // alone would not be enough.
    ASSERT_TRUE(QFile::link(dir_.file("Documents"), dir_.file("linked-caches")));
    EXPECT_FALSE(CacheFolder::isSafe(dir_.file("linked-caches")));
    EXPECT_TRUE(CacheFolder::clean(dir_.file("linked-caches")).refused);
    EXPECT_TRUE(QFileInfo::exists(dir_.file("Documents/im_message.db")));
    // The application's own folder is safe, and the image cache lives in it.
    EXPECT_TRUE(CacheFolder::isSafe(CacheFolder::appCaches()));
    EXPECT_EQ(CacheFolder::appCaches(), dir_.file("Caches"));
}

TEST_F(SettingScreen, SignOutSheet) {
    SettingViewController* screen = show(caches());
    // Opening the sheet signs nobody out: cancelling leaves the count at 0, and only confirming
    // calls the service, once.
    screen->gooutLogin();
    EXPECT_TRUE(screen->sheetOpen());
    screen->cancelSheet();
    EXPECT_FALSE(screen->sheetOpen());
    EXPECT_EQ(service_->count("logout"), 0);
    screen->gooutLogin();
    screen->confirmLogout();
    EXPECT_FALSE(screen->sheetOpen());
    EXPECT_EQ(service_->count("logout"), 1);
}

TEST_F(SettingScreen, DeletionSignsOutOnlyAfterTheServerAccepted) {
    SettingViewController* screen = show(caches());
    screen->popDlgClick();
    EXPECT_TRUE(screen->deletionOpen());
    // Closing the dialog sends no request.
    screen->closeDialog();
    EXPECT_EQ(service_->count("destroyAccount"), 0);

    screen->popDlgClick();
    screen->donelClick();
    screen->donelClick();  // a second tap while the request is out sends nothing
    EXPECT_EQ(service_->count("destroyAccount"), 1);
    // A refusal keeps the user signed in and also ends the request in flight, so the second
    // attempt below is sent.
    service_->answer("destroyAccount", false);
    EXPECT_EQ(service_->count("logout"), 0);
    screen->popDlgClick();
    screen->donelClick();
    service_->answer("destroyAccount", true);
    EXPECT_EQ(service_->count("logout"), 1);
}

TEST_F(SettingScreen, BothMePagesOpenTheSettingsRoute) {
    // Starts without any routes, so what is found below was registered by install().
    ViewControllerFactory::ScopedRoutes routes(ViewControllerFactory::ScopedRoutes::Empty);
    profile::install();
    // Without an account there is nothing to set.
    std::unique_ptr<BaseViewController> none(ViewControllerFactory::create<Routes::Setting>({}));
    // The placeholder goes by the name of the settings screen but is not one, so callers have to
    // expect a plain BaseViewController here.
    EXPECT_EQ(ViewControllerFactory::screenClassOf(none.get()), QStringLiteral("SettingViewController"));
    EXPECT_FALSE(qobject_cast<SettingViewController*>(none.get()));
    EXPECT_TRUE(ViewControllerFactory::isRegistered(QStringLiteral("SettingViewController")));
}

// ---- language ----

class LanguageScreen : public ProfileTest {
protected:
    ChooseLanguageViewController* show() { return stack_.show(new ChooseLanguageViewController(service_)); }
};

TEST_F(LanguageScreen, RowsAndTheCheckMark) {
    ChooseLanguageViewController* screen = show();
    QStringList titles;
    for (const QVariant& r : screen->rows()) titles << r.toMap().value("title").toString();
    EXPECT_EQ(titles, (QStringList{"系统", "中文", "English", "Indonesia", "Tiếng Việt"}));
    EXPECT_EQ(screen->checkedRow(), 0);
    // The position in the list is the row number. The first code only fills the place of the
    // system row, which was checked above, so the loop starts at 1.
    const QStringList codes{"", "zh-Hans", "en", "id", "vi"};
    for (int row = 1; row < 5; ++row) {
        MLXLanguageManager::setUserLanguage(codes[row]);
        // The same screen is asked each time: the mark follows the language in force and is not
        // kept from when the screen was built.
        EXPECT_EQ(screen->checkedRow(), row);
    }
}

TEST_F(LanguageScreen, TheChoiceInForceTappedAgainDoesNothing) {
    ChooseLanguageViewController* screen = show();
    // With no code stored, the system row is the choice in force.
    screen->didSelectRow(0);
    EXPECT_FALSE(topAlert());
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    screen->didSelectRow(2);
    EXPECT_FALSE(topAlert());
}

TEST_F(LanguageScreen, CancelKeepsTheStoredCodeAndTheScreen) {
    ChooseLanguageViewController* screen = show();
    screen->didSelectRow(2);
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->title(), QStringLiteral("提示"));
    EXPECT_EQ(topAlert()->message(), QStringLiteral("重启app生效"));
    ASSERT_TRUE(tapAlert(QStringLiteral("取消")));
    // Null, not merely empty: no code has been stored at all.
    EXPECT_TRUE(MLXLanguageManager::userLanguage().isNull());
    EXPECT_EQ(service_->count("rebuildScreens"), 0);
    EXPECT_EQ(stack_.nav->topViewController(), screen);
}

TEST_F(LanguageScreen, EnglishWritesBothKeysThenRebuildsInEnglish) {
    ChooseLanguageViewController* screen = show();
    screen->didSelectRow(2);
    ASSERT_TRUE(tapAlert(QStringLiteral("确定")));
    EXPECT_EQ(MLXLanguageManager::userLanguage(), QStringLiteral("en"));
    // The choice is kept twice, as the app's own code and as a list under this key; the system row
    // has to remove both.
    EXPECT_EQ(UserDefaults::stringList(QStringLiteral("AppleLanguages")), QStringList{"en"});
    // The rebuild comes after the choice is stored, with the new language in force.
    EXPECT_EQ(service_->events, QStringList{"rebuild:en"});
    EXPECT_EQ(screen->checkedRow(), 2);
}

TEST_F(LanguageScreen, TheSystemRowRemovesTheStoredCode) {
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    ChooseLanguageViewController* screen = show();
    screen->didSelectRow(0);
    ASSERT_TRUE(tapAlert(QStringLiteral("OK")));  // the alert speaks the language in force
    EXPECT_TRUE(MLXLanguageManager::userLanguage().isNull());
    EXPECT_FALSE(UserDefaults::contains(QStringLiteral("AppleLanguages")));
    // With the stored code gone, the rebuild falls back to the system's language.
    EXPECT_EQ(service_->events, QStringList{"rebuild:zh-Hans-CN"});
}

// ---- font size ----

class FontScreen : public ProfileTest {
protected:
    SetFontSizeViewController* show() { return stack_.show(new SetFontSizeViewController(service_)); }
};

TEST_F(FontScreen, HalvesGoToTheEvenLevel) {
    // Rounds to the nearest level and takes exact halves to the even one: 2.5 gives 2 and 3.5
    // gives 4, where the usual rounding away from zero would give 3 and 4. Values just beside a
    // half, such as 2.49 and 2.51, go to their nearest level.
    struct Case {
        double value;
        int level;
    };
    for (const Case& c : {Case{2.5, 2}, {3.5, 4}, {1.5, 2}, {4.5, 4}, {5.5, 6}, {2.49, 2}, {2.51, 3}, {1.0, 1}})
        EXPECT_EQ(SetFontSizeViewController::numberFormat(c.value), c.level) << c.value;
    SetFontSizeViewController* screen = show();
    screen->valueChanged(2.5);
    // The slider itself jumps to the level, so it does not stay between two marks.
    EXPECT_EQ(screen->sliderValue(), 2);
    screen->valueChanged(3.5);
    EXPECT_EQ(screen->sliderValue(), 4);
    EXPECT_EQ(screen->coefficient(), 4);
}

TEST_F(FontScreen, TapsAtBothEndsAndNotWhileAFingerIsDown) {
    SetFontSizeViewController* screen = show();
    EXPECT_EQ(screen->sliderValue(), 2);  // no stored level: the standard
    // The arguments are the tap's position and the slider's width. Position 0 is left of the
    // track's start at 15 and still gives the lowest level; the far end gives the highest.
    screen->tapAction(0, 305);
    EXPECT_EQ(screen->coefficient(), 1);
    screen->tapAction(305, 305);
    EXPECT_EQ(screen->coefficient(), 6);
    // The track is 305 - 2 * 15 = 275 wide and six levels make five steps of 55, so the second
    // level lies at 15 + 55 = 70.
    screen->tapAction(15 + 275.0 / 5, 305);
    EXPECT_EQ(screen->coefficient(), 2);
    // Between touch down and touch up a tap is ignored, so it cannot compete with the drag; the
    // same tap counts again afterwards.
    screen->sliderTouchDown();
    screen->tapAction(0, 305);
    EXPECT_EQ(screen->coefficient(), 2);
    screen->sliderTouchUp();
    screen->tapAction(0, 305);
    EXPECT_EQ(screen->coefficient(), 1);
}

TEST_F(FontScreen, ThePreviewShowsTheCandidatesTrueSize) {
    // Level 6 is in force for the whole app, so whatever size the preview asks for is scaled by
    // it. The preview has to allow for that to show the candidate level's size instead.
    CustomFontSizeTool::setFontSizeCoefficient(6);
    SetFontSizeViewController* screen = show();
    EXPECT_EQ(screen->sliderValue(), 6);
    screen->valueChanged(2.2);
    EXPECT_EQ(screen->coefficient(), 2);
    // 2.2 goes to level 2, the standard, which has to come out at 14 even while level 6 is stored.
    EXPECT_NEAR(UIFont::scaledSize(screen->previewSize()), 14.0, 1e-4);
    screen->valueChanged(4.1);
    // 4.1 goes to level 4, whose factor is 1.15: 14 * 1.15 = 16.1.
    EXPECT_NEAR(UIFont::scaledSize(screen->previewSize()), 14.0 * 1.15, 1e-4);
}

TEST_F(FontScreen, SavingUntouchedKeepsTheLevelAndRebuilds) {
    CustomFontSizeTool::setFontSizeCoefficient(3);
    SetFontSizeViewController* screen = show();
    ASSERT_EQ(screen->navigationItem()->rightItems().size(), 1);
    // Triggers the only button on the right of the bar, so its connection to saving is tested
    // along with the saving.
    screen->navigationItem()->rightItems().first()->trigger();
    ASSERT_TRUE(tapAlert(QStringLiteral("确定")));
    EXPECT_EQ(CustomFontSizeTool::getFontSizeCoefficient(), 3);
    // Saving without a change still rebuilds the screens.
    EXPECT_EQ(service_->count("rebuildScreens"), 1);
}

TEST_F(FontScreen, SavingAChoiceStoresItCancelStoresNothing) {
    SetFontSizeViewController* screen = show();
    screen->tapAction(305, 305);
    screen->doSave();
    ASSERT_TRUE(tapAlert(QStringLiteral("取消")));
    // The screen stands at 6 by now; the tool still gives 2, the standard used when nothing is
    // stored.
    EXPECT_EQ(CustomFontSizeTool::getFontSizeCoefficient(), 2);
    EXPECT_EQ(service_->count("rebuildScreens"), 0);
    // Cancelling did not reset the slider, so saving again offers the same choice.
    screen->doSave();
    ASSERT_TRUE(tapAlert(QStringLiteral("确定")));
    EXPECT_EQ(CustomFontSizeTool::getFontSizeCoefficient(), 6);
    EXPECT_EQ(service_->count("rebuildScreens"), 1);
}

// ---- about and suggestions ----

TEST_F(ProfileTest, VersionUpdateReadsTheStatusAsANumber) {
    struct Case {
        const char* status;
        const char* toast;
    };
    // The text is read as a number and anything but zero asks for an update: "0.0" is zero, and an
    // empty or unreadable text counts as zero too.
    const Case cases[] = {{"", "已是最新版本"},          {"0", "已是最新版本"},  {"0.0", "已是最新版本"},
                          {"no", "已是最新版本"},        {"1", "请及时更新到最新版本"}, {"2", "请及时更新到最新版本"}};
    for (const Case& c : cases) {
        service_->status = QString::fromLatin1(c.status);
        auto* screen = stack_.show(new AboutmlxViewController(service_));
        EXPECT_EQ(screen->version(), QStringLiteral("v1.0.0(1)"));
        screen->didSelectRow(1);
        EXPECT_EQ(toasts().last(), QString::fromUtf8(c.toast)) << c.status;
        clock_->advance(3000);
    }
}

TEST_F(ProfileTest, AboutOpensTheSuggestionForm) {
    testsupport::RouteRecorder<Routes::Suggest> opened;
    auto* screen = stack_.show(new AboutmlxViewController(service_));
    screen->didSelectRow(0);
    EXPECT_EQ(opened.count<Routes::Suggest>(), 1u);
}

TEST_F(ProfileTest, SuggestionsAreSentAsTypedOnce) {
    // A screen below the form, so that there is somewhere to go back to after sending.
    stack_.show(new BaseViewController());
    auto* form = new SuggestViewController(service_);
    stack_.nav->pushViewController(form, false);
    form->submitClick();
    EXPECT_EQ(toasts(), QStringList{"请输入您的建议与投诉"});
    EXPECT_EQ(service_->count("addComplaint"), 0);

    // Only an empty text is turned away. Spaces pass, and they are sent as they are.
    form->setText(QStringLiteral("   "));
    form->submitClick();
    form->submitClick();  // ignored while the first is out
    ASSERT_EQ(service_->count("addComplaint"), 1);
    EXPECT_EQ(service_->calls.last().args, QStringList{"   "});
    service_->answer("addComplaint", false);
    // After a failure the text and the form stay, so the user can send it again without typing.
    EXPECT_EQ(form->text(), QStringLiteral("   "));
    EXPECT_EQ(stack_.nav->topViewController(), form);

    // The failed answer ended the first request, so this tap is no longer ignored.
    form->submitClick();
    service_->answer("addComplaint", true);
    EXPECT_EQ(toasts().last(), QStringLiteral("反馈成功,我们会及时处理"));
    EXPECT_NE(stack_.nav->topViewController(), form);
}

// ---- the new-message notice ----

TEST_F(ProfileTest, TheToneSwitchFollowsAndWritesBothSettings) {
    struct Case {
        const char* stored;  // null: absent
        bool tonesBefore;
        bool shownOn;
        bool tonesAfter;
    };
    // The flag is stored the other way round: "1" means tones off, "0" or no flag means on. In
    // those three rows the tones start in the opposite state, so the last column shows that
    // opening the screen already brings them into line with the flag.
    const Case cases[] = {
        {nullptr, false, true, true}, {"0", false, true, true}, {"1", true, false, false},
        // An unreadable flag shows the tones' real state and changes nothing.
        {"2", false, false, false},   {"2", true, true, true},  {"x", false, false, false},
    };
    for (const Case& c : cases) {
        // Removed first, so that the value of the case before cannot stand in for an absent one.
        UserDefaults::remove(QStringLiteral("isoffFlag1"));
        if (c.stored) UserDefaults::setValue(QStringLiteral("isoffFlag1"), QString::fromLatin1(c.stored));
        UserDefaultsToolKits::setAPPMsgToneOpen(c.tonesBefore);
        auto* screen = stack_.show(new NewmsgNoticeViewController());
        EXPECT_EQ(screen->tonesOn(), c.shownOn) << (c.stored ? c.stored : "absent");
        EXPECT_EQ(UserDefaultsToolKits::isAPPMsgToneOpen(), c.tonesAfter) << (c.stored ? c.stored : "absent");
    }
    UserDefaults::setValue(QStringLiteral("isoffFlag1"), QStringLiteral("1"));
    auto* screen = stack_.show(new NewmsgNoticeViewController());
    // A tap writes both settings at once, the flag as "0" and the tones as open; the second tap
    // reverses both.
    screen->switchClick();
    EXPECT_TRUE(screen->tonesOn());
    EXPECT_EQ(UserDefaults::stringValue(QStringLiteral("isoffFlag1")), QStringLiteral("0"));
    EXPECT_TRUE(UserDefaultsToolKits::isAPPMsgToneOpen());
    screen->switchClick();
    EXPECT_EQ(UserDefaults::stringValue(QStringLiteral("isoffFlag1")), QStringLiteral("1"));
    EXPECT_FALSE(UserDefaultsToolKits::isAPPMsgToneOpen());
}

TEST_F(ProfileTest, DoNotDisturbStoresNothing) {
    auto* screen = stack_.show(new NodisturbViewController());
    EXPECT_FALSE(screen->switchOn());
    screen->switchClick();
    // The switch moves on the screen alone; it must not touch the flag of the tone switch.
    EXPECT_TRUE(screen->switchOn());
    EXPECT_FALSE(UserDefaults::contains(QStringLiteral("isoffFlag1")));
}

// ---- privacy and the add-me ways ----

TEST_F(ProfileTest, PrivacyShowsTheStoredValues) {
    struct Case {
        const char* verification;  // null: absent
        bool on;
        const char* sent;
    };
    // Only "1" shows the switch on. A tap asks for the opposite of what is shown, so "2" and an
    // absent value, both shown as off, send "1".
    for (const Case& c : {Case{"1", true, "0"}, {"0", false, "1"}, {"2", false, "1"}, {nullptr, false, "1"}}) {
        UserDefaults::remove(QStringLiteral("friendVerification"));
        if (c.verification) UserDefaults::setValue(QStringLiteral("friendVerification"), QString::fromLatin1(c.verification));
        // The requests of earlier cases are never answered, so they are dropped to let the count
        // start at 0.
        service_->calls.clear();
        auto* screen = stack_.show(new PrivacyViewController(service_));
        EXPECT_EQ(screen->verificationOn(), c.on);
        screen->switchClick();
        ASSERT_EQ(service_->count("updateFriendVerification"), 1);
        EXPECT_EQ(service_->calls.last().args, QStringList{QString::fromLatin1(c.sent)});
    }
    UserDefaults::setValue(QStringLiteral("mobile"), QStringLiteral("13800000001"));
    service_->user.chatid = QStringLiteral("demo1");
    // A new screen, because those of the loop were built before the phone number and the id were
    // set.
    auto* screen = stack_.show(new PrivacyViewController(service_));
    EXPECT_EQ(screen->mobile(), QStringLiteral("13800000001"));
    EXPECT_EQ(screen->chatid(), QStringLiteral("demo1"));
    // Nothing was stored for this field, and the screen gives an empty text.
    EXPECT_EQ(screen->qqNumber(), QString());
}

TEST_F(ProfileTest, TheVerificationSwitchChangesOnlyAfterSuccessAndIgnoresTapsInFlight) {
    UserDefaults::setValue(QStringLiteral("friendVerification"), QStringLiteral("1"));
    auto* screen = stack_.show(new PrivacyViewController(service_));
    screen->switchClick();
    // Ignored while the first request is out, so the count below is 1.
    screen->switchClick();
    EXPECT_EQ(service_->count("updateFriendVerification"), 1);
    service_->answer("updateFriendVerification", false);
    EXPECT_TRUE(screen->verificationOn());
    EXPECT_EQ(UserDefaults::stringValue(QStringLiteral("friendVerification")), QStringLiteral("1"));
    // The failure ended the request in flight; without that this tap would be ignored and the
    // switch could never change.
    screen->switchClick();
    service_->answer("updateFriendVerification", true);
    EXPECT_FALSE(screen->verificationOn());
    EXPECT_EQ(UserDefaults::stringValue(QStringLiteral("friendVerification")), QStringLiteral("0"));
    EXPECT_EQ(toasts().last(), QStringLiteral("设置成功"));
}

TEST_F(ProfileTest, PrivacyRowsOpenTheAddMeWaysAndTheBlacklist) {
    testsupport::RouteRecorder<Routes::AddmeWay, Routes::Blacklist> opened;
    auto* screen = stack_.show(new PrivacyViewController(service_));
    // Taps all six rows: two of them open a route, once each, and the others must not open either.
    for (int row = 0; row < 6; ++row) screen->didSelectRow(row);
    EXPECT_EQ(opened.count<Routes::AddmeWay>(), 1u);
    EXPECT_EQ(opened.count<Routes::Blacklist>(), 1u);
}

TEST_F(ProfileTest, AddMeWaysFollowTheServer) {
    auto* screen = stack_.show(new AddmeWayViewController(service_));
    // Until the server answers: the phone way allowed, the others not.
    EXPECT_TRUE(screen->phoneOn());
    EXPECT_FALSE(screen->qrOn());
    ASSERT_EQ(service_->count("getAddMethods"), 1);
    // The answer mixes text and numbers on purpose: uidType is 1 and chatidType is "1", and both
    // have to count as on.
    service_->answer("getAddMethods", true, QVariantMap{{"mobileType", "0"}, {"uidType", 1}, {"chatidType", "1"}});
    EXPECT_FALSE(screen->phoneOn());
    EXPECT_FALSE(screen->qrOn());  // no "qrCodeType": off
    EXPECT_EQ(screen->idFlag(), 0);

    screen->erSwitchClick();
    // Ignored: the request for this switch is still out, and only one save may be counted.
    screen->erSwitchClick();
    ASSERT_EQ(service_->count("saveAddMethod"), 1);
    EXPECT_EQ(service_->calls.last().args, (QStringList{"qrCodeType", "1"}));
    // The other switch is not held up by this one.
    screen->phoneSwitchClick();
    // The phone way was off, so the tap asks for "1". The request goes out although the other
    // switch is still waiting.
    EXPECT_EQ(service_->calls.last().args, (QStringList{"mobileType", "1"}));
    service_->answer("saveAddMethod", false);
    EXPECT_FALSE(screen->phoneOn());
    // The recorder answers the latest call of that name. The phone request has had its answer and
    // is taken away, so the next answer reaches the QR request.
    service_->calls.removeLast();
    service_->answer("saveAddMethod", true);
    EXPECT_TRUE(screen->qrOn());
}

TEST_F(ProfileTest, AFailedQueryKeepsTheFirstState) {
    auto* screen = stack_.show(new AddmeWayViewController(service_));
    service_->answer("getAddMethods", false);
    // The same state as before any answer: a failure must not be read as all ways being off.
    EXPECT_TRUE(screen->phoneOn());
    EXPECT_FALSE(screen->qrOn());
}

// ---- the app icon ----

class RecordingIconSwitcher : public AppIconSwitcher {
public:
    QStringList asked;
    bool succeed = true;
    // Answers before it returns, so a test can look at the log straight after the click.
    void setAlternateIconName(const QString& name, std::function<void(bool)> done) override {
        asked << name;
        done(succeed);
    }
};

TEST_F(ProfileTest, TheIconButtonsAskForTheirIconsAndLogTheOutcome) {
    // Shared with the screen, so the test can change `succeed` between clicks and read the names
    // afterwards.
    auto switcher = std::make_shared<RecordingIconSwitcher>();
    auto* screen = stack_.show(new ChangeIconViewController(switcher));
    // Starts after the screen is shown, so that only what the clicks log is captured.
    testsupport::LogCapture log;
    screen->oneClick();
    EXPECT_TRUE(log.contains(QStringLiteral("成功")));
    switcher->succeed = false;
    screen->twoClick();
    // The word for failure differs from the one for success, so the capture need not be emptied
    // between the clicks.
    EXPECT_TRUE(log.contains(QStringLiteral("失败")));
    EXPECT_EQ(switcher->asked, (QStringList{"icon1", "icon2"}));
}

}  // namespace
}  // namespace profiletest
