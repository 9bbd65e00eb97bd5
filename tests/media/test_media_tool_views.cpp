// The media tools' views load offscreen without QML warnings, each on a navigation stack as the
// window shows it; screenshots in Chinese and English in <build folder>/screenshots/media-*.png.
#include "MediaFakes.h"
#include "foundation/MLXLanguageManager.h"
#include "media/MX_WebViewController.h"
#include "media/browser/ImageBrowseViewController.h"
#include "media/picker/AlbumViewController.h"
#include "media/picker/CameraViewController.h"
#include "media/picker/CropViewController.h"
#include "media/player/MediaPlayerController.h"
#include "media/preview/DocumentPreviewController.h"
#include "shell/app/AppWindow.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "storage/FileManager.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mediatest;

namespace {

// A photo-like picture: a sky, a sun and hills.
QImage scenery(int w, int h, QColor sky) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, sky);
    g.setColorAt(1, sky.lighter(160));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(0xFF, 0xD2, 0x4A));
    p.setPen(Qt::NoPen);
    // The radius comes from the height alone, so the sun stays round in any picture shape: at 900
    // × 600 it has its centre at (648, 180) and a radius of 72.
    p.drawEllipse(QPointF(w * 0.72, h * 0.3), h * 0.12, h * 0.12);
    p.setBrush(QColor(0x3E, 0x8E, 0x4F));
    QPainterPath hills;
    hills.moveTo(0, h);
    hills.cubicTo(w * 0.3, h * 0.45, w * 0.6, h * 0.9, w, h * 0.55);
    // The curve ends on the right edge at 55 % of the height. Going down to the corner and closing
    // along the bottom edge makes an area that can be filled.
    hills.lineTo(w, h);
    hills.closeSubpath();
    p.drawPath(hills);
    return image;
}

// Puts each screen on a fake clock and in a chosen language. Both settings belong to the process
// rather than to the fixture, so the destructor undoes them for the tests that follow.
class MediaToolViews : public ::testing::Test {
protected:
    MediaToolViews() {
        // The clock member is already built when the constructor body runs. Setting it here,
        // before a test creates a screen, lets the tests decide when timers fire.
        TimerFactory::setDefaultFactory(clock);
        media::registerQmlTypes();
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    ~MediaToolViews() override {
        // The destructor body runs before the members are destroyed, so the default factory is
        // cleared while the fixture's own reference to the clock still exists.
        TimerFactory::setDefaultFactory(nullptr);
        MLXLanguageManager::resetSystemLanguage();
        emit LanguageNotifier::instance()->languageChanged();
    }
    static void setLanguage(const QString& language) {
        MLXLanguageManager::setUserLanguage(language);
        // The notifier is signalled by hand after the language is stored, so that listeners read
        // the new value and not the old one.
        emit LanguageNotifier::instance()->languageChanged();
    }
    // The screen on a stack of its own under a pushed-from root when `pushed`, as the window
    // shows it; the grab goes to media-<name>-<language>.png.
    void show(BaseViewController* screen, const QString& name, const QString& language, bool pushed = false,
              const std::function<void(testsupport::QmlHarness&)>& check = nullptr) {
        SCOPED_TRACE(name.toStdString());
        // With `pushed` the placeholder is the root and the screen goes on top of it; otherwise
        // the screen is itself the root, with nothing to go back to.
        NavigationController nav(pushed ? new PlaceholderViewController(QStringLiteral("TalkViewController")) : screen);
        nav.setShown(true);
        if (pushed) nav.pushViewController(screen, false);
        // Declared after `nav` and so destroyed before it: the loaded QML must not outlive the
        // stack it is bound to.
        testsupport::QmlHarness harness;
        shell::setupEngine(harness.engine());
        // A failed load leaves `show` only. The calling test carries on with its next screen, and
        // the trace above names the one that failed.
        ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("NavigationView"), QStringLiteral("IMClient.Shell")),
                                 {{QStringLiteral("navigation"), QVariant::fromValue(&nav)}}));
        harness.settle();
        // The check runs after the first settling and before the grab, so whatever state it sets
        // up is what the screenshot shows.
        if (check) check(harness);
        // An empty language means no screenshot; the screen is still loaded and checked for
        // warnings.
        if (!language.isEmpty()) {
            EXPECT_TRUE(harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/media-%1-%2.png").arg(name, language)));
        }
        // Compared last, so that warnings raised during the check and the grab count too.
        EXPECT_EQ(harness.warnings(), QStringList());
        nav.setShown(false);
    }

    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    QTemporaryDir album;
};

TEST_F(MediaToolViews, EveryViewLoadsAndTheScreenshotsShowEachScreen) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("季度报告.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A5));
        // The painter is declared after the writer and is destroyed first, which ends the
        // painting. Leaving the block then completes the PDF before a preview opens it.
        QPainter p(&writer);
        QFont title;
        title.setPointSize(22);
        p.setFont(title);
        p.drawText(QRect(0, 200, writer.width(), 600), Qt::AlignHCenter, QStringLiteral("Quarterly report"));
        QFont body;
        body.setPointSize(11);
        p.setFont(body);
        // The baselines run from 1300 to 1300 + 11 × 260 = 4160, which keeps the text above the
        // bar that starts at 5000.
        for (int i = 0; i < 12; ++i)
            p.drawText(300, 1300 + i * 260, QStringLiteral("%1. Sales grew in every region this quarter.").arg(i + 1));
        p.fillRect(QRect(300, 5000, writer.width() - 600, 1200), QColor(0x4F, 0x8E, 0xF7));
    }
    const QString bin = dir.filePath("安装包-v2.3.apk");
    {
        QFile f(bin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The explicit length of 6 keeps the two zero bytes; without it the array would stop at
        // the first one. Repeated 400000 times, this gives a file of 2,400,000 bytes.
        f.write(QByteArray("\x50\x4b\x03\x04\x00\x00", 6).repeated(400000));
    }
    const QString txt = dir.filePath("readme.txt");
    {
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<i>plain</i> text\n");
    }

    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        // Set before the screens of this round are constructed, so texts fetched during
        // construction are in the right language as well.
        setLanguage(language);
        show(new CameraViewController(std::make_unique<NullCameraDevice>(), false, QString(), {}), "camera", language);
        show(new CameraViewController(std::make_unique<FakeCamera>(), true, QString(), {}), "camera-video", QString());
        show(new CropViewController(scenery(900, 600, QColor(0x6C, 0xA8, 0xE8)), nullptr), "crop", language, false,
             [](testsupport::QmlHarness& h) {
                 QQuickItem* box = h.find(QStringLiteral("cropBox"));
                 ASSERT_NE(box, nullptr);
                 // The square is centred on a 375 × 667 screen: 30 + 315 + 30 = 375 across and 176
                 // + 315 + 176 = 667 down.
                 EXPECT_EQ(QRectF(box->x(), box->y(), box->width(), box->height()), QRectF(30, 176, 315, 315));
             });
        auto library = std::make_shared<FolderPhotoLibrary>(album.filePath("P"), album.filePath("V"));
        show(new ImageBrowseViewController({ImageBrowseModel::withImage(scenery(1200, 800, QColor(0x4A, 0x7B, 0xC8))),
                                            ImageBrowseModel::withImage(scenery(800, 1200, QColor(0xE0, 0x8A, 0x5C))),
                                            ImageBrowseModel::withUrl("http://127.0.0.1:1/none.png")},
                                           0, library),
             "browser", language, false, [](testsupport::QmlHarness& h) {
                 QQuickItem* counter = h.find(QStringLiteral("browseCounter"));
                 ASSERT_NE(counter, nullptr);
                 // The network page counts like the two pictures held in memory, whether or not
                 // its address can be loaded.
                 EXPECT_EQ(counter->property("text").toString(), QStringLiteral("1/3"));
             });
        {
            auto fake = std::make_unique<FakePlayer>();
            // The raw pointer is taken before the fake is moved into the screen's parts;
            // afterwards it is the test's only way to drive the player.
            FakePlayer* player = fake.get();
            MediaPlayerController::Parts parts;
            parts.player = std::move(fake);
            parts.library = library;
            auto* screen = new MediaPlayerController("clip.mp4", "clip.mp4", std::move(parts));
            show(screen, "player", language, false, [&](testsupport::QmlHarness& h) {
                // A length of 754000 ms is 12:34 and the position of 201000 ms is 03:21. The
                // position is set without a signal, so the clock must advance by a second for the
                // screen's refresh to read it.
                player->ready(754000);
                player->pos = 201000;
                clock->advance(1000);
                // Toggling while the video plays pauses it, which brings up the big play button
                // checked below.
                screen->btnCheckSelect();
                h.settle();
                QQuickItem* play = h.find(QStringLiteral("playerPlayButton"));
                ASSERT_NE(play, nullptr) << h.warnings().join('\n').toStdString();
                EXPECT_TRUE(play->isVisible());
            });
        }
        show(new DocumentPreviewController(pdf, QStringLiteral("季度报告.pdf"), std::make_shared<FakeSharer>()), "pdf",
             language, true, [](testsupport::QmlHarness& h) { EXPECT_NE(h.find(QStringLiteral("pdfPages")), nullptr); });
        show(new DocumentPreviewController(bin, QStringLiteral("安装包-v2.3.apk"), std::make_shared<FakeSharer>()),
             "no-preview", language, true,
             [](testsupport::QmlHarness& h) { EXPECT_TRUE(h.find(QStringLiteral("previewPanel"))->isVisible()); });
        show(new DocumentPreviewController(txt, QStringLiteral("readme.txt"), std::make_shared<FakeSharer>()), "text",
             QString());
        // This file is never created, so the preview has to cope with a path that leads nowhere.
        show(new DocumentPreviewController(dir.filePath("gone.doc"), QStringLiteral("gone.doc"),
                                           std::make_shared<FakeSharer>()),
             "missing", QString());
    }
}

TEST_F(MediaToolViews, TheAlbumShowsTheFolderAndHandsOverTheSelectionInOrder) {
    QTemporaryDir pictures;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(scenery(120, 90, QColor(40 * i, 120, 200)).save(pictures.filePath(QStringLiteral("p%1.jpg").arg(i))));
    // An empty file that is no picture. It lies in the folder beside the five images and must not
    // be counted among them.
    QFile(pictures.filePath("notes.txt")).open(QIODevice::WriteOnly);
    QStringList chosen;
    auto* screen = new AlbumViewController(AlbumPicker::Kind::Pictures, 2, true,
                                           [&chosen](const QStringList& paths) { chosen = paths; });
    EXPECT_TRUE(screen->multiple());
    EXPECT_TRUE(screen->nameFilters().first().contains(QStringLiteral("*.gif")));
    screen->setFolder(pictures.path());
    EXPECT_EQ(screen->files().size(), 5);
    screen->toggle(3);
    screen->toggle(1);
    screen->toggle(0);  // over the limit
    // The selection holds indexes into `files()` in the order they were ticked, not sorted; the
    // third tick changed nothing.
    EXPECT_EQ(screen->selection(), (QList<int>{3, 1}));
    // The screen is gone once it has handed the selection over.
    const QString first = QUrl(screen->files().at(3)).toLocalFile();
    show(screen, "album", QStringLiteral("zh-Hans"), false, [&](testsupport::QmlHarness& h) {
        EXPECT_NE(h.find(QStringLiteral("albumGrid")), nullptr);
        screen->confirm();
    });
    ASSERT_EQ(chosen.size(), 2);
    // The first path is that of index 3, which was ticked first, although index 1 comes earlier in
    // the folder.
    EXPECT_EQ(chosen.first(), first);
}

}  // namespace
