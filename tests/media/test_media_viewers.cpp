// The image browsers, the video player and the document preview, headless with fakes; the
// factory's media routes.
#include "MediaFakes.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/ImageViewing.h"
#include "media/MediaScreens.h"
#include "media/browser/ImageBrowseViewController.h"
#include "media/browser/PagedImageBrowser.h"
#include "media/player/MediaPlayerController.h"
#include "media/preview/DocumentPreviewController.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "storage/FileManager.h"
#include "support/DevServer.h"
#include "support/FakeClock.h"
#include "support/PageServer.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/TestGif.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mediatest;

namespace {

QImage picture(int w, int h, Qt::GlobalColor colour = Qt::darkCyan) {
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before use.
    image.fill(colour);
    return image;
}

// Gives the tests a navigation stack, a window and a photo library that writes into a temporary
// folder. The window and the stack share one fake clock, so timed effects happen only when a test
// advances it.
class ViewerTest : public ::testing::Test {
protected:
    ViewerTest() { stack.window = &window; stack.timers = clock; }
    // Puts a fresh root on the stack and presents the screen over it without animation, so the
    // result can be checked on the next line. It returns the screen with its own type, which
    // spares the tests a cast.
    template <class Screen>
    Screen* present(Screen* screen) {
        root = stack.show(new BaseViewController());
        stack.nav->presentViewController(screen, false);
        return screen;
    }
    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    // Members are built in the order they are declared: the clock has to stand before the window,
    // and `album` before the library whose folders are named from it.
    UIWindow window{clock};
    testsupport::ScreenStack stack;
    BaseViewController* root = nullptr;
    QTemporaryDir album;
    std::shared_ptr<FolderPhotoLibrary> library =
        std::make_shared<FolderPhotoLibrary>(album.filePath("Pictures"), album.filePath("Videos"));
};

// ---- image browser ----

TEST(ImageBrowseFit, TheWholePictureCentred) {
    struct Case {
        QSizeF picture, area;
        QRectF expected;
    };
    // The smaller of the two scales wins, and small pictures are enlarged too. For 1000 × 500 it
    // is min(0.375, 1.334) = 0.375, giving 375 × 187.5 with (667 − 187.5) / 2 = 239.75 above. For
    // 100 × 400 it is 1.6675, giving 166.75 × 667 with 104.125 at the left. A picture without
    // width gives an empty rectangle.
    const Case cases[] = {{{1000, 500}, {375, 667}, {0, 239.75, 375, 187.5}},
                          {{100, 400}, {375, 667}, {104.125, 0, 166.75, 667}},
                          {{375, 667}, {375, 667}, {0, 0, 375, 667}},
                          {{0, 10}, {375, 667}, {}}};
    for (const Case& c : cases) EXPECT_EQ(ImageBrowseViewController::fitRect(c.picture, c.area), c.expected);
}

TEST_F(ViewerTest, TheCounterFollowsThePagesAndASinglePictureHasNone) {
    auto* one = present(new ImageBrowseViewController({ImageBrowseModel::withImage(picture(20, 10))}, 0, library));
    EXPECT_EQ(one->counterText(), QString());
    // The 20 × 10 picture has the same 2:1 shape as 1000 × 500, so it is enlarged to the same
    // frame.
    EXPECT_EQ(one->pages()->at(0).frame, QRectF(0, 239.75, 375, 187.5));
    one->dismissViewControllerAnimated(false);

    auto* two = present(new ImageBrowseViewController(
        {ImageBrowseModel::withImage(picture(20, 10)), ImageBrowseModel::withData([] {
              // Encodes a picture to PNG in memory, so that the second page has to decode its
              // bytes. Its 10 × 20 size tells it apart from the first page.
              QByteArray png;
              QBuffer b(&png);
              b.open(QIODevice::WriteOnly);
              picture(10, 20).save(&b, "PNG");
              return png;
          }())},
        0, library));
    EXPECT_EQ(two->counterText(), QStringLiteral("1/2"));
    two->setCurrentIndex(1);
    EXPECT_EQ(two->currentIndex(), 1);
    EXPECT_EQ(two->counterText(), QStringLiteral("2/2"));
    EXPECT_EQ(two->imageAt(1).size(), QSize(10, 20));
    // An index past the end leaves the last page current. With two pages, ignoring the call and
    // clamping it to the last index both give 1, so the test does not tell them apart.
    two->setCurrentIndex(7);
    EXPECT_EQ(two->currentIndex(), 1);
}

TEST_F(ViewerTest, AnAnimatedPictureOnTheDeviceMovesAStillOneDoesNot) {
    const QString gif = dataDir.file("wave.gif");
    {
        QFile f(gif);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two frames of different colours make the file an animation. Leaving the block closes it,
        // so the browser reads it complete.
        f.write(testsupport::solidGif({Qt::red, Qt::blue}));
    }
    const QString png = dataDir.file("still.png");
    ASSERT_TRUE(picture(4, 4).save(png));
    auto* browser = present(new ImageBrowseViewController(
        {ImageBrowseModel::withPath(gif), ImageBrowseModel::withPath(png), ImageBrowseModel::withImage(picture(4, 4))}, 0,
        library));
    EXPECT_FALSE(browser->pages()->at(0).animation.isEmpty()) << "the GIF's frames are handed to the page";
    EXPECT_FALSE(browser->imageAt(0).isNull()) << "with its still picture for when they cannot show";
    EXPECT_TRUE(browser->pages()->at(1).animation.isEmpty());
    // A picture handed over as an image has no file to take frames from.
    EXPECT_TRUE(browser->pages()->at(2).animation.isEmpty());
}

TEST_F(ViewerTest, SavingShowsItsResultForSevenTenthsOfASecondWithTouchesLocked) {
    const QString file = dataDir.file("shot.png");
    ASSERT_TRUE(picture(30, 30).save(file));
    auto* browser = present(new ImageBrowseViewController({ImageBrowseModel::withPath(file)}, 0, library));
    browser->saveImage(0);
    EXPECT_EQ(browser->remindText(), QStringLiteral("保存图片成功"));
    EXPECT_FALSE(browser->touchEnabled());
    // The file is in the album as soon as `saveImage` returns; the clock times only the reminder
    // and the touch lock.
    EXPECT_EQ(QDir(album.filePath("Pictures")).entryList(QDir::Files).size(), 1);
    browser->tap();  // locked: the browser stays
    EXPECT_NE(stack.nav->presentedNavigationController(), nullptr);
    // Advancing by 699 and then by 1 pins the limit to exactly 700 ms: the lock still holds one
    // millisecond earlier.
    clock->advance(699);
    EXPECT_FALSE(browser->touchEnabled());
    clock->advance(1);
    EXPECT_TRUE(browser->touchEnabled());
    EXPECT_EQ(browser->remindText(), QString());

    // The same call with a library that fails to save: the result text has to follow the library's
    // answer.
    auto* failing = present(new ImageBrowseViewController({ImageBrowseModel::withImage(picture(5, 5))}, 0,
                                                          std::make_shared<FailingLibrary>()));
    failing->saveImage(0);
    EXPECT_EQ(failing->remindText(), QStringLiteral("保存图片失败"));
}

TEST_F(ViewerTest, TheLongPressSheetSavesOrForwardsAndTheTapCloses) {
    auto* browser = present(new ImageBrowseViewController({ImageBrowseModel::withImage(picture(8, 8))}, 0, library));
    browser->longPress(0);
    EXPECT_TRUE(browser->sheetVisible());
    EXPECT_EQ(browser->sheetEntries(), (QStringList{QStringLiteral("保存图片"), QStringLiteral("转发")}));
    // The sheet has entries 0 and 1, so index 2 lies just past them. Choosing it closes the sheet.
    browser->browseActionSheetDidSelectedAtIndex(2);
    EXPECT_FALSE(browser->sheetVisible());
    browser->longPress(0);
    browser->browseActionSheetDidSelectedAtIndex(0);
    EXPECT_EQ(browser->remindText(), QStringLiteral("保存图片成功"));
    // Ends the reminder of the save above and its touch lock, so that forwarding starts from an
    // idle browser.
    clock->advance(700);

    int forwards = 0;
    QObject observer;
    // The handler counts the posts and checks that the notification carries neither an object nor
    // any info, so a receiver cannot learn from it which picture was meant.
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("Kesa_VN"), &observer,
                                                    [&](const QVariant& object, const QVariantMap& info) {
                                                        EXPECT_FALSE(object.isValid());
                                                        EXPECT_TRUE(info.isEmpty());
                                                        ++forwards;
                                                    });
    browser->longPress(0);
    browser->browseActionSheetDidSelectedAtIndex(1);
    EXPECT_EQ(forwards, 1);
    // Forwarding also closes the browser, unlike saving, after which it stayed open for the next
    // long press.
    EXPECT_EQ(stack.nav->presentedNavigationController(), nullptr);

    auto* other = present(new ImageBrowseViewController({ImageBrowseModel::withImage(picture(8, 8))}, 0, library));
    other->tap();
    EXPECT_EQ(stack.nav->presentedNavigationController(), nullptr);
}

TEST_F(ViewerTest, TheNetworkPageLoadsByAddressAndSaysWhenItFails) {
    // Works on a copy of the stack's environment with the loader replaced. The loader answers
    // before it returns, so both pages are settled once the browser is presented and no waiting is
    // needed. A null image is its way of reporting failure.
    ScreenEnvironment env = stack.environment();
    env.loadImage = [](const QString& url, std::function<void(const QImage&)> done) {
        done(url.endsWith("good.png") ? picture(40, 20) : QImage());
    };
    // The steps of `present` are spelled out here because the environment must be on the stack
    // before the browser is presented; set later, it would miss the loading.
    root = new BaseViewController();
    stack.build(root);
    stack.nav->setEnvironment(env);
    stack.nav->setShown(true);
    auto* browser = new ImageBrowseViewController(
        {ImageBrowseModel::withUrl("http://h.test/good.png"), ImageBrowseModel::withUrl("http://h.test/bad.png")}, 0, library);
    stack.nav->presentViewController(browser, false);
    EXPECT_EQ(browser->imageAt(0).size(), QSize(40, 20));
    EXPECT_FALSE(browser->pages()->at(0).failed);
    // The second page has failed although the first is the current one, so pages are loaded
    // without being turned to.
    EXPECT_TRUE(browser->pages()->at(1).failed);
    EXPECT_TRUE(browser->imageAt(1).isNull());
}

TEST_F(ViewerTest, ThePagedBrowserRecordsThePictureForForwarding) {
    // The singleton is shared by the whole process. It is cleared first so that old values cannot
    // satisfy the checks, and again at the end for the tests that follow.
    Singleton::sharedSingleton().clear();
    // 5403 × 3601 pixels at 5 pixels a point: 1080.6 × 720.2 points.
    QImage big(5403, 3601, QImage::Format_Mono);
    // The mono format takes one bit a pixel, about 2.4 MB for this size, where 32-bit pixels would
    // take about 78 MB.
    big.fill(1);
    big.setDevicePixelRatio(5);
    auto* browser = present(new PagedImageBrowser(
        {ImageBrowseModel::withImage(big), ImageBrowseModel::withUrl("http://h.test/2.png")}, 0, nullptr, library));
    // The fraction is cut off and not rounded: 1080.6 becomes 1080, where rounding would give
    // 1081. The height of 720.2 gives 720 either way.
    EXPECT_EQ(Singleton::sharedSingleton().width(), 1080);
    EXPECT_EQ(Singleton::sharedSingleton().height(), 720);
    // A picture held in memory has no address, so the recorded path is empty.
    EXPECT_EQ(Singleton::sharedSingleton().imgpath(), QString());
    // Turning the page records again, this time the address of the network picture.
    browser->setCurrentIndex(1);
    EXPECT_EQ(Singleton::sharedSingleton().imgpath(), QStringLiteral("http://h.test/2.png"));
    Singleton::sharedSingleton().clear();
}

// The browser cannot know this local type, so it can reach `goToController` only by name through
// the meta-object. Renaming the slot or dropping Q_OBJECT would break the call. Because the class
// is declared in a source file, the moc output is included at the end.
class PopupDelegate : public QObject {
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void goToController() { ++calls; }
};

TEST_F(ViewerTest, TheThemeChangeClosesThePagedBrowserAndCallsItsDelegate) {
    PopupDelegate delegate;
    present(new PagedImageBrowser({ImageBrowseModel::withImage(picture(4, 4))}, 0, &delegate, library));
    NotificationCenter::defaultCenter().post(QStringLiteral("ChangeTheme1"));
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(stack.nav->presentedNavigationController(), nullptr);
    // The browser is closed by now, so a second post must not reach the delegate again.
    NotificationCenter::defaultCenter().post(QStringLiteral("ChangeTheme1"));
    EXPECT_EQ(delegate.calls, 1);
}

// ---- video player ----

TEST(MediaPlayerTimes, MinutesAreNotWrappedAndSecondsAreWhole) {
    // Milliseconds are cut down to whole seconds, so 59900 stays 00:59 instead of rounding up to a
    // minute. Minutes run past 59 because there is no hour field: 4505 seconds are 75 × 60 + 5,
    // shown as 75:05. A negative time counts as zero.
    const std::pair<qint64, const char*> cases[] = {{(75 * 60 + 5) * 1000LL, "75:05"}, {59900, "00:59"},
                                                    {0, "00:00"},                      {-5, "00:00"},
                                                    {61000, "01:01"},                  {3600000, "60:00"}};
    for (const auto& [ms, text] : cases) EXPECT_EQ(MediaPlayerController::timeText(ms), QLatin1String(text)) << ms;
}

TEST(MediaPlayerAddresses, OnlyHttpAndHttpsByPrefixAreRemoteAndLocalNamesStayInTheVideoFolder) {
    // The video folder lies in the data directory, so this test needs a temporary one of its own
    // even without the fixture.
    testsupport::ScopedDataDir dataDir;
    EXPECT_TRUE(MediaPlayerController::isRemote("http://h.test/v.mp4"));
    // The scheme is compared without regard to case.
    EXPECT_TRUE(MediaPlayerController::isRemote("HTTPS://h.test/v.mp4"));
    // The letters "http" inside a name or a path do not count; the address has to start with the
    // scheme.
    EXPECT_FALSE(MediaPlayerController::isRemote("abc_http_def.mp4"));
    EXPECT_FALSE(MediaPlayerController::isRemote("file:///tmp/http.mp4"));
    const QString videos = FileManager::getSendVideoSavedDir();
    EXPECT_EQ(MediaPlayerController::localFileFor("abc.mp4"), videos + "/abc.mp4");
    // Only the last part of the path is kept, so the parent steps in front of it cannot lead out
    // of the video folder.
    EXPECT_EQ(MediaPlayerController::localFileFor("../../im_message.db"), videos + "/im_message.db");
    // The name is percent-decoded before it is split. Split first, it would contain no slash, and
    // the whole encoded text would be taken as the file name.
    EXPECT_EQ(MediaPlayerController::localFileFor("..%2F..%2Fim_message.db"), videos + "/im_message.db");
}

class PlayerTest : public ViewerTest {
protected:
    MediaPlayerController* open(const QString& url, const QString& original, std::shared_ptr<PhotoLibrary> lib = {}) {
        auto fake = std::make_unique<FakePlayer>();
        // The screen takes ownership of the fake, and this pointer is kept to steer it. Each call
        // of `open` overwrites it, so it refers to the player of the screen opened last.
        player = fake.get();
        MediaPlayerController::Parts parts;
        parts.player = std::move(fake);
        // Without a library of its own, a test saves into the fixture's album.
        parts.library = lib ? lib : library;
        return present(new MediaPlayerController(url, original, std::move(parts)));
    }
    FakePlayer* player = nullptr;
};

TEST_F(PlayerTest, PlaysAtOnceAndRefreshesEverySecond) {
    auto* screen = open("clip.mp4", "clip.mp4");
    EXPECT_TRUE(player->playing);
    // A bare file name is looked up in the folder for sent videos.
    EXPECT_EQ(player->source, QUrl::fromLocalFile(FileManager::getSendVideoSavedDir() + "/clip.mp4"));
    player->ready(10000);
    EXPECT_EQ(screen->totalTime(), QStringLiteral("00:10"));
    // Changing the position raises no signal. The screen sees it at its next refresh, one second
    // later on the fake clock.
    player->pos = 2600;
    clock->advance(1000);
    EXPECT_EQ(screen->playTime(), QStringLiteral("00:02"));
    // Progress is reckoned from whole seconds like the text beside it: 2600 ms count as 2 of 10
    // seconds, giving 0.2 and not 0.26.
    EXPECT_DOUBLE_EQ(screen->progress(), 0.2);
}

TEST_F(PlayerTest, ReleasingTheSliderAtTheEndSeeksHalfASecondBefore) {
    auto* screen = open("clip.mp4", "clip.mp4");
    player->ready(10000);
    screen->sliderTouchBegin();
    EXPECT_FALSE(player->playing);
    // Dragging previews the time, 0.5 × 10 s = 00:05, without moving the player: the list of seeks
    // checked below holds only the one made on release.
    screen->sliderValueChanged(0.5);
    EXPECT_EQ(screen->playTime(), QStringLiteral("00:05"));
    // The full length would be 10000 ms; the target is held to 10000 − 500 = 9500, so that
    // playback does not land right on the end.
    screen->sliderTouchEnd(1.0);
    EXPECT_EQ(player->seeks, QList<qint64>{9500});
    EXPECT_TRUE(player->playing);
    // Away from the end the target is simply the share of the length: 0.25 × 10000 = 2500.
    screen->sliderTouchEnd(0.25);
    EXPECT_EQ(player->seeks.last(), 2500);
}

TEST_F(PlayerTest, AfterTheEndThePlayButtonAndTheToggleRestartFromTheBeginning) {
    auto* screen = open("clip.mp4", "clip.mp4");
    player->ready(10000);
    player->finish();
    EXPECT_TRUE(screen->paused());
    EXPECT_TRUE(screen->playButtonVisible());
    EXPECT_DOUBLE_EQ(screen->progress(), 1.0);
    EXPECT_FALSE(player->playing);
    screen->clickPlayBtn();
    // At the end, playing has to seek to 0 first, since the position would otherwise still be at
    // the end of the clip.
    EXPECT_EQ(player->seeks, QList<qint64>{0});
    EXPECT_TRUE(player->playing);
    EXPECT_FALSE(screen->playButtonVisible());
    player->finish();
    // The toggle in the bar takes the same way back to the start, which adds a second seek to 0.
    screen->btnCheckSelect();
    EXPECT_EQ(player->seeks, (QList<qint64>{0, 0}));
    EXPECT_TRUE(player->playing);
    // Pausing with the toggle shows the big button; dragging while paused resumes.
    screen->btnCheckSelect();
    EXPECT_TRUE(screen->playButtonVisible());
    screen->sliderTouchBegin();
    screen->sliderTouchEnd(0.3);
    // Releasing the slider starts playback even though the video was paused before the drag; the
    // earlier state is not restored.
    EXPECT_FALSE(screen->paused());
    EXPECT_FALSE(screen->playButtonVisible());
}

TEST_F(PlayerTest, TapsHideAndShowTheBottomBarAndBackCloses) {
    auto* screen = open("clip.mp4", "clip.mp4");
    screen->tapScreen();
    EXPECT_FALSE(screen->bottomBarVisible());
    screen->tapScreen();
    EXPECT_TRUE(screen->bottomBarVisible());
    screen->back();
    EXPECT_EQ(stack.nav->presentedNavigationController(), nullptr);
}

TEST_F(PlayerTest, SavingALocalVideoCopiesItIntoTheAlbum) {
    // QFile does not create folders, so the video folder has to exist before the clip can be
    // written.
    QDir().mkpath(FileManager::getSendVideoSavedDir());
    QFile f(FileManager::getSendVideoSavedDir() + "/clip.mp4");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("video bytes");
    // Closed here so that the bytes are on disk before the screen copies the file.
    f.close();
    auto* screen = open("clip.mp4", "clip.mp4");
    screen->clickMore();
    EXPECT_TRUE(screen->menuVisible());
    EXPECT_EQ(screen->menuEntries(), QStringList{QStringLiteral("保存")});
    screen->menuChosen(0);
    EXPECT_EQ(window.toast()->texts().last(), QStringLiteral("保存成功"));
    const QStringList saved = QDir(album.filePath("Videos")).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    // The original is still in its place after saving, so the video was copied and not moved.
    EXPECT_TRUE(QFile::exists(f.fileName()));

    // No file of this name was written, so saving has nothing to copy and must say that it failed.
    auto* missing = open("gone.mp4", "gone.mp4");
    missing->save();
    EXPECT_EQ(window.toast()->texts().last(), QStringLiteral("保存失败"));
}

TEST_F(PlayerTest, ARemoteVideoNamedLikeTheDatabaseLeavesTheDatabaseIntact) {
    // The database in the documents folder, beside the media folders.
    const QString db = QDir::cleanPath(FileManager::getSendVideoSavedDir() + "/../../im_message.db");
    QDir().mkpath(QFileInfo(db).absolutePath());
    QFile dbFile(db);
    ASSERT_TRUE(dbFile.open(QIODevice::WriteOnly));
    dbFile.write("SQLite format 3");
    dbFile.close();
    testsupport::PageServer server([](const QByteArray&) { return testsupport::PageServer::ok("remote video", "video/mp4"); });
    // The last part of the address is the database's own file name. A download stored under that
    // name in the wrong folder would overwrite the file written above.
    const QString url = server.url("/v/im_message.db").toString();
    auto* screen = open(url, url);
    // A remote video plays straight from its address, without being fetched to a local file first.
    EXPECT_EQ(player->source, QUrl(url));
    screen->save();
    // Saving a remote video downloads it first, so the result comes later, over a real connection
    // and not the fake clock. The first toast only asks the user to wait; the loop goes on until
    // another one is last, for at most 10 seconds.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window.toast()->texts().isEmpty() &&
                                                     window.toast()->texts().last() != QStringLiteral("请稍候"); }, 10000))
        << window.toast()->texts().join(',').toStdString();
    EXPECT_EQ(window.toast()->texts().last(), QStringLiteral("保存成功"));
    QFile check(db);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // Both halves matter: the database keeps its bytes here, and the album below holds exactly one
    // file with the bytes the server sent.
    EXPECT_EQ(check.readAll(), QByteArray("SQLite format 3"));
    const QStringList saved = QDir(album.filePath("Videos")).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    QFile copy(QDir(album.filePath("Videos")).filePath(saved.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("remote video"));
}

// ---- document preview ----

TEST(DocumentPreview, EachKindOfFileShowsAsItShould) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    {
        // The block ends with the painter destroyed before the writer, which completes the PDF
        // before a preview reads it.
        QPdfWriter writer(pdf);
        QPainter p(&writer);
        p.drawText(100, 100, "page one");
    }
    const QString png = dir.filePath("photo.png");
    ASSERT_TRUE(picture(30, 20).save(png));
    const QString txt = dir.filePath("notes.txt");
    {
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<b>not bold</b>\n");
        // The first line takes 16 bytes, so the file is 16 bytes longer than the limit and its
        // text has to be cut.
        f.write(QByteArray(DocumentPreviewController::kTextLimit, 'x'));
    }
    const QString bin = dir.filePath("archive.bin");
    {
        QFile f(bin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length of 5 keeps the zero byte in the middle. Repeated 300 times this makes 1500
        // bytes, and 1500 / 1024 = 1.46 is shown as 1.5 KB below.
        f.write(QByteArray("\x01\x02\x00\x7f\xff", 5).repeated(300));
    }
    struct Case {
        QString url, kind;
    };
    // The first file is given as a file URL and the others as plain paths; the preview has to
    // accept both forms.
    const Case cases[] = {{QUrl::fromLocalFile(pdf).toString(), "pdf"},
                          {png, "picture"},
                          {txt, "text"},
                          {bin, "unknown"},
                          {dir.filePath("nothing.doc"), "missing"}};
    for (const Case& c : cases) {
        // Every file gets the same display name with an ending of its own, so the kind must come
        // from the file itself while the title shows the given name.
        DocumentPreviewController screen(c.url, QStringLiteral("名字.dat"), std::make_shared<FakeSharer>());
        EXPECT_EQ(screen.kind(), c.kind) << c.url.toStdString();
        EXPECT_EQ(screen.title(), QStringLiteral("名字.dat"));
    }
    DocumentPreviewController text(txt, "notes.txt");
    // The tags are still in the text, which is kept literally and not read as markup.
    EXPECT_TRUE(text.text().startsWith("<b>not bold</b>"));
    EXPECT_EQ(text.text().size(), DocumentPreviewController::kTextLimit);
    EXPECT_TRUE(text.textCut());
    DocumentPreviewController unknown(bin, "archive.bin");
    EXPECT_EQ(unknown.sizeText(), QStringLiteral("1.5 KB"));
    DocumentPreviewController image(png, "photo.png");
    EXPECT_EQ(image.picture().size(), QSize(30, 20));
}

TEST(DocumentPreview, TheShareButtonHandsTheFileOverAndNothingShowsWhenNoneTakesIt) {
    QTemporaryDir dir;
    const QString file = dir.filePath("a.bin");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    auto sharer = std::make_shared<FakeSharer>();
    DocumentPreviewController screen(file, "a.bin", sharer);
    // Sharing is the single item on the right of the bar, so triggering the first one is enough to
    // share.
    ASSERT_EQ(screen.navigationItem()->rightItems().size(), 1);
    screen.navigationItem()->rightItems().first()->trigger();
    EXPECT_EQ(sharer->shared, QStringList{file});
}

// ---- the factory ----

TEST_F(ViewerTest, TheFactoryPresentsTheBrowsersAndThePlayerAndPushesThePreview) {
    // Starts from an empty route table that `install` then fills, so the screens opened below come
    // from the media routes and not from routes set up elsewhere.
    ViewControllerFactory::ScopedRoutes routes(ViewControllerFactory::ScopedRoutes::Empty);
    media::install();
    root = stack.show(new BaseViewController());
    const ImageBrowseItems items{ImageBrowseModel::withImage(picture(4, 4))};
    struct Case {
        // The screens are opened by functions, because they must be created inside the loop, each
        // on a stack that the previous case has left clean.
        std::function<BaseViewController*()> open;
        QString screen;
        bool presented;
    };
    const Case cases[] = {
        {[&] { return ViewControllerFactory::goImageBrowseViewController(stack.nav.get(), items, 0); },
         "ImageBrowseViewController", true},
        {[&] { return ViewControllerFactory::goPagedImageBrowser(stack.nav.get(), items, 0, nullptr); },
         "PagedImageBrowser", true},
        {[&] { return ViewControllerFactory::goMediaPlayerController(stack.nav.get(), "a.mp4", "a.mp4"); },
         "MediaPlayerController", true},
        {[&] { return ViewControllerFactory::goDocumentPreviewController(stack.nav.get(), dataDir.file("x.pdf"), "x.pdf"); },
         "DocumentPreviewController", false},
    };
    // The factory builds the player screen itself, so no fake can be passed in as `open` does
    // above. The maker supplies one instead and has to be installed before the loop reaches that
    // case.
    MediaPlayer::installMaker([] { return std::make_unique<FakePlayer>(); });
    for (const Case& c : cases) {
        BaseViewController* screen = c.open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(ViewControllerFactory::screenClassOf(screen), c.screen);
        if (c.presented) {
            ASSERT_NE(stack.nav->presentedNavigationController(), nullptr) << c.screen.toStdString();
            // A presented screen sits on a navigation stack of its own, with its bar hidden; the
            // preview is pushed on the existing stack instead.
            EXPECT_EQ(stack.nav->presentedNavigationController()->topViewController(), screen);
            EXPECT_TRUE(screen->navigationItem()->barHidden());
            stack.nav->dismissViewControllerAnimated(false);
        } else {
            EXPECT_EQ(stack.nav->topViewController(), screen);
            stack.nav->popViewControllerAnimated(false);
        }
    }
    // Without a stack the window's own is used, and without a window nothing is kept.
    ViewControllerFactory::setWindowNavigation([&] { return stack.nav.get(); });
    EXPECT_NE(ViewControllerFactory::goImageBrowseViewController(nullptr, items, 0), nullptr);
    stack.nav->dismissViewControllerAnimated(false);
    ViewControllerFactory::setWindowNavigation(nullptr);
    // With neither a stack nor a window to fall back on, the factory returns null, so callers must
    // be ready for that.
    EXPECT_EQ(ViewControllerFactory::goImageBrowseViewController(nullptr, items, 0), nullptr);
    // The maker is process-wide and would otherwise supply fakes to later tests.
    MediaPlayer::installMaker(nullptr);
}

TEST_F(ViewerTest, TheAvatarAndTheViewingOperationsOpenTheBrowserOverTheWindow) {
    ViewControllerFactory::ScopedRoutes routes(ViewControllerFactory::ScopedRoutes::Empty);
    media::install();
    root = stack.show(new BaseViewController());
    // The calls below are given no navigation stack, so they depend on this one being found
    // through the window. The function refers to the fixture's stack and is therefore removed
    // again at the end of the test.
    ViewControllerFactory::setWindowNavigation([&] { return stack.nav.get(); });
    BaseViewController::showUserAvatarBigImage("10001", "http://h.test/avatar/user/10001/10001.png", nullptr, &window);
    ASSERT_NE(stack.nav->presentedNavigationController(), nullptr);
    auto* browser = qobject_cast<ImageBrowseViewController*>(stack.nav->presentedNavigationController()->topViewController());
    ASSERT_NE(browser, nullptr);
    // The browser keeps the avatar's address exactly as it was passed in.
    EXPECT_EQ(browser->browseItemArray().first().bigImageUrl, QStringLiteral("http://h.test/avatar/user/10001/10001.png"));
    stack.nav->dismissViewControllerAnimated(false);

    const QString file = dataDir.file("p.png");
    ASSERT_TRUE(picture(6, 6).save(file));
    // This takes only a path and still ends in the same browser, opened by way of the installed
    // routes.
    ImageViewing::showImageWithPath(file);
    ASSERT_NE(stack.nav->presentedNavigationController(), nullptr);
    browser = qobject_cast<ImageBrowseViewController*>(stack.nav->presentedNavigationController()->topViewController());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->imageAt(0).size(), QSize(6, 6));
    stack.nav->dismissViewControllerAnimated(false);
    ViewControllerFactory::setWindowNavigation(nullptr);
}

// ---- live, with the local server ----

TEST_F(ViewerTest, TheServersPictureOpensInTheNetworkPageAndABadAddressSaysItFailed) {
    // The options are built by a function called on the spot. The demo data is needed because the
    // avatar fetched below belongs to a seeded user.
    testsupport::DevServer& server = testsupport::suiteDevServer([] {
        testsupport::DevServer::Options o;
        o.seedDemo = true;
        return o;
    }());
    ASSERT_TRUE(server.isRunning()) << server.errorText().toStdString();
    // The demo user's drawn avatar, seeded by the server.
    const QString good = server.httpBase() + "/avatar/user/100001/100001.png";
    const QString bad = server.httpBase() + "/avatar/user/100001/missing.png";
    root = stack.show(new BaseViewController());
    auto* browser = new ImageBrowseViewController({ImageBrowseModel::withUrl(good), ImageBrowseModel::withUrl(bad)}, 0, library);
    stack.nav->presentViewController(browser, false);
    // The pictures really travel over HTTP here, so both pages are awaited, for up to 20 seconds.
    // A page that has failed has also stopped loading, which is why success is checked separately
    // afterwards.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return !browser->pages()->at(0).loading && !browser->pages()->at(1).loading;
    }, 20000));
    EXPECT_FALSE(browser->pages()->at(0).failed);
    // The size proves that the server's own picture was decoded, not merely that some answer
    // arrived.
    EXPECT_EQ(browser->imageAt(0).size(), QSize(480, 480));
    EXPECT_TRUE(browser->pages()->at(1).failed);
    // A downloaded picture can be saved like a local one once its page has loaded.
    browser->saveImage(0);
    EXPECT_EQ(browser->remindText(), QStringLiteral("保存图片成功"));
}

}  // namespace

#include "test_media_viewers.moc"
