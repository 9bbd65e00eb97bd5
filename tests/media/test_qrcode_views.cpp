// The QR-code views load offscreen without QML warnings on a navigation stack as the window shows
// them: the scanner on fed frames, the own card and a group card; screenshots in Chinese and
// English in <build folder>/screenshots/qr-*.png.
#include "QrFakes.h"
#include "MediaFakes.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/QrCode.h"
#include "media/MX_WebViewController.h"
#include "media/qrcode/QRCodeViewController.h"
#include "media/qrcode/ScanQRCodeViewController.h"
#include "shell/app/AppWindow.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "support/TestSupport.h"
#include "support/Wait.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickItem>
#include <gtest/gtest.h>

namespace qrviews_test {

using namespace mediatest;

// A desk seen by a camera, with a card held up in the middle.
QImage cameraFrame(const QString& text) {
    // The frame is upright, 750 by 1334, and opaque, since Format_RGB32 has no alpha. The gradient
    // must cover it completely, because a QImage made from a size starts with undefined pixels.
    QImage frame(750, 1334, QImage::Format_RGB32);
    QPainter p(&frame);
    QLinearGradient g(0, 0, 0, frame.height());
    g.setColorAt(0, QColor(0x5A, 0x4A, 0x3C));
    g.setColorAt(1, QColor(0x8C, 0x74, 0x5C));
    p.fillRect(frame.rect(), g);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // The card spans x 140 to 610 and y 380 to 940. The code drawn on it spans 175 to 575 and 440
    // to 840, which leaves a white margin of 35 pixels at the sides, 60 above and 100 below. Keep
    // a light margin when moving either, as QR readers rely on one to find the code.
    p.drawRoundedRect(QRectF(140, 380, 470, 560), 18, 18);
    p.drawImage(QRect(175, 440, 400, 400), QrCode::encode(text, 400));
    return frame;
}

// Waits until the card's avatar picture has come from the avatar provider (drawn initials at least).
void avatarDrawn(testsupport::QmlHarness& h) {
    // A failed ASSERT returns from this helper alone, so the calling test goes on. ASSERT also
    // needs a function returning void, and that signature lets avatarDrawn be passed straight to
    // show as its check.
    QQuickItem* avatar = h.find(QStringLiteral("qrAvatar"));
    ASSERT_NE(avatar, nullptr);
    QQuickItem* image = nullptr;
    // findChildren searches the whole subtree. An item counts as the picture when it has a status
    // property, as QML's Image does; if several have one, the last found is taken.
    for (QQuickItem* child : avatar->findChildren<QQuickItem*>())
        if (child->property("status").isValid()) image = child;
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(testsupport::waitUntil([&] { return image->property("status").toInt() == 1; }, 10000));  // Image.Ready
}

// Fixture that shows one screen at a time in a navigation view and saves a picture of it. It
// changes process-wide state, the default timer factory and the language, and its destructor puts
// both back so that later tests do not inherit them.
class QrViews : public ::testing::Test {
protected:
    QrViews() {
        // The member initialiser has already made clock when this body runs. Setting the factory
        // here puts it in place before the test creates its screens.
        TimerFactory::setDefaultFactory(clock);
        media::registerQmlTypes();
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    ~QrViews() override {
        TimerFactory::setDefaultFactory(nullptr);
        // The reset comes before the signal, so that receivers which read the language again find
        // the restored one.
        MLXLanguageManager::resetSystemLanguage();
        emit LanguageNotifier::instance()->languageChanged();
    }
    static void setLanguage(const QString& language) {
        MLXLanguageManager::setUserLanguage(language);
        emit LanguageNotifier::instance()->languageChanged();
    }
    // Pushes the screen on a fresh stack, loads the navigation view over it, runs check and then
    // takes the picture, so what check changes is in the screenshot. A null check is skipped. A
    // failed load returns early, without a picture or a look at the warnings.
    void show(BaseViewController* screen, const QString& name, const QString& language,
              const std::function<void(testsupport::QmlHarness&)>& check = nullptr) {
        SCOPED_TRACE(name.toStdString());
        // nav is declared before harness and so destroyed after it; the loaded view is given a
        // pointer to nav, which must stay valid as long as the view does.
        NavigationController nav(new PlaceholderViewController(QStringLiteral("FindingsViewController")));
        nav.setShown(true);
        nav.pushViewController(screen, false);
        testsupport::QmlHarness harness;
        shell::setupEngine(harness.engine());
        ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("NavigationView"), QStringLiteral("IMClient.Shell")),
                                 {{QStringLiteral("navigation"), QVariant::fromValue(&nav)}}));
        harness.settle();
        if (check) check(harness);
        harness.settle();
        // Name and language fill the two places, so the scanner in English becomes
        // qr-scanner-en.png. A repeated pair would write to the same file again.
        EXPECT_TRUE(harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/qr-%1-%2.png").arg(name, language)));
        EXPECT_EQ(harness.warnings(), QStringList());
        nav.setShown(false);
    }

    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
};

// Shows three screens in Chinese and the same three plus the opened sheet in English, seven
// pictures in all. The service, the group and the permissions are shared by both rounds.
TEST_F(QrViews, ScannerAndCardsInBothLanguages) {
    auto service = std::make_shared<qrtest::FakeQrCodeService>();
    service->mine.uid = QStringLiteral("100001");
    service->mine.mobile = QStringLiteral("13800000001");
    service->mine.nickname = QStringLiteral("王小明");
    service->mine.userDesc = QStringLiteral("周末爱爬山，也爱拍照");
    service->mine.certified = true;
    auto group = std::make_shared<GroupEntity>();
    group->g_id = QStringLiteral("77");
    group->g_name = QStringLiteral("周末徒步小队");
    auto permissions = std::make_shared<FakePermissions>();

    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        setLanguage(language);
        // The scanner on fed frames: nothing routes (the card is read as it comes, after the grab).
        QrScanParts parts;
        // Borrowed pointer to the frame source. The factory below gives the owning unique_ptr to
        // its caller and notes the address here, so it stays null until the scanner asks for its
        // frames.
        qrtest::FakeFrames* frames = nullptr;
        parts.frames = [&frames] {
            auto f = std::make_unique<qrtest::FakeFrames>();
            frames = f.get();
            return f;
        };
        parts.permissions = permissions;
        auto* scanner = new ScanQRCodeViewController(service, parts);
        show(scanner, QStringLiteral("scanner"), language, [&](testsupport::QmlHarness& h) {
            ASSERT_NE(frames, nullptr);
            scanner->scanView()->stopScanning();  // shown, not read
            scanner->scanView()->startScanning();
            frames->feed(cameraFrame(QStringLiteral("你好")));
            // The pushed screen's view may still be on its way on a loaded machine.
            QQuickItem* hint = nullptr;
            // The predicate settles the harness on each try and stores what it finds, so hint is
            // set once the wait succeeds.
            ASSERT_TRUE(testsupport::waitUntil([&] {
                h.settle();
                return (hint = h.find(QStringLiteral("scanHint"))) != nullptr;
            }, 10000));
            // The expected text goes through mlxTr as well, so the same check holds in both
            // languages.
            EXPECT_EQ(hint->property("text").toString(), mlxTr(QStringLiteral("将二维码/条码放入框内，即可自动扫描")));
            EXPECT_NE(h.find(QStringLiteral("scanLine")), nullptr);
        });

        // The service is shared, so its picture is set before the card that shows it is made; the
        // group's picture replaces this one further down.
        service->picture = QrCode::encodePng(QStringLiteral("http://127.0.0.1/qrcode?&id=100001&inviteId=100001"), 300);
        show(new QRCodeViewController(service, QStringLiteral("user"), nullptr), QStringLiteral("card-user"), language,
             [](testsupport::QmlHarness& h) {
                 avatarDrawn(h);
                 QQuickItem* code = h.find(QStringLiteral("qrCodeImage"));
                 ASSERT_NE(code, nullptr);
                 EXPECT_TRUE(code->isVisible());
             });
        service->picture = QrCode::encodePng(QStringLiteral("http://127.0.0.1/qrcode?&id=77&inviteId=100001&type=group"), 300);
        auto* groupCard = new QRCodeViewController(service, QStringLiteral("group"), group);
        show(groupCard, QStringLiteral("card-group"), language, avatarDrawn);
        if (language == u"en") {
            // The sheet is opened inside check, which runs before the grab, so the picture shows
            // the card after shareFriends.
            auto* sheetCard = new QRCodeViewController(service, QStringLiteral("user"), nullptr);
            show(sheetCard, QStringLiteral("card-sheet"), language, [&](testsupport::QmlHarness&) { sheetCard->shareFriends(); });
        }
    }
}

}  // namespace qrviews_test
