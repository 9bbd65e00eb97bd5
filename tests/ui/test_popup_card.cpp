// The pop-up card presenter and the picture-share confirmation card: the card centred on a shade
// of black at 55 %, the close button on its top right corner, what each tap reports, and the
// picture drawn whole inside its frame; the card as PNGs in Chinese and in English.
#include "UiTestSupport.h"
#include "foundation/MLXLanguageManager.h"
#include "support/QmlHarness.h"
#include "ui/CardPicture.h"

#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The helpers work in scene coordinates throughout: sceneRect gives where an item lies in the
// window, and tap sends mouse events to such a position. A tap therefore goes through the window's
// own hit testing, and the tests see which item gets it instead of calling a handler directly.
class PopupCardTest : public UiTest {
protected:
    // Press and release are sent synchronously, so the handlers have run when this returns and the
    // caller can read the counters at once. The buttons argument is the state after the event: the
    // left button is down for the press and no button is down for the release.
    static void tap(QQuickWindow& window, QPointF at) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, at, window.mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QGuiApplication::sendEvent(&window, &event);
        }
    }
    // Mapping the item's own rectangle to the scene takes in the offsets of all its parents, so
    // the result can be compared with window positions.
    static QRectF sceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

    // A drawn 320 x 160 picture, so the tests need no image file. The band and the disc lie near
    // the edges, which makes a cropped or stretched picture visible in the screenshots.
    static QImage picture() {
        QImage image(320, 160, QImage::Format_ARGB32);
        image.fill(QColor(0x3D, 0x8A, 0xF7));
        QPainter p(&image);
        p.fillRect(QRect(0, 100, 320, 60), QColor(0x2D, 0xB8, 0x4D));
        p.setBrush(QColor(0xF5, 0xB4, 0x00));
        p.drawEllipse(QPoint(250, 45), 25, 25);
        return image;
    }

    // A card over a 375 x 667 screen that counts what it reports.
    QQuickItem* loadCard(testsupport::QmlHarness& harness) {
        return harness.loadInline(R"(
            import QtQuick
            import IMClient.UI
            Item {
                width: 375; height: 667
                property int cancels: 0
                property int sends: 0
                property int closes: 0
                property var picture
                PictureSendCard {
                    objectName: "card"
                    anchors.fill: parent
                    image: parent.picture
                    onCancel: ++parent.cancels
                    onSend: ++parent.sends
                    onClosed: ++parent.closes
                }
            })");
    }
};

TEST_F(PopupCardTest, TheCardSitsCentredOnAShadeAndReportsEachTap) {
    testsupport::QmlHarness harness;
    QQuickItem* root = loadCard(harness);
    ASSERT_TRUE(root);
    QQuickItem* card = harness.find(QStringLiteral("card"));
    // Nothing has set open yet, so the card must start out hidden.
    EXPECT_FALSE(card->isVisible());
    card->setProperty("open", true);
    harness.settle();
    ASSERT_TRUE(card->isVisible());

    QQuickItem* box = harness.find(QStringLiteral("popupCard"));
    // (375 - 200) / 2 is 87.5 and (667 - 200) / 2 is 233.5; the expected corner has both rounded
    // up to 88 and 234.
    EXPECT_EQ(sceneRect(box), QRectF(88, 234, 200, 200));  // centred on whole pixels
    const QColor shade = harness.find(QStringLiteral("popupCardShade"))->property("color").value<QColor>();
    EXPECT_EQ(shade.rgb() & 0xFFFFFF, 0u);
    // The tolerance covers a colour stored in 8 bits: 0.55 * 255 is 140.25, and 140 / 255 is about
    // 0.549.
    EXPECT_NEAR(shade.alphaF(), 0.55, 0.005);
    // The close button is centred on the card's top right corner.
    const QRectF close = sceneRect(harness.find(QStringLiteral("popupCardClose")));
    // The card's right edge is 88 + 200 = 288 and its top is 234.
    EXPECT_EQ(close.center(), QPointF(288, 234));

    struct Tap {
        const char* what;
        QPointF at;
        // Running totals after the tap, not what the tap adds, so a tap that also triggers another
        // signal shows up in its own row.
        int cancels, sends, closes;
    };
    // The card spans x 88 to 288 and y 234 to 434. The two buttons are hit at y 413, one in each
    // half, and (40, 600) lies outside the card on the shade.
    const Tap taps[] = {
        {"the picture keeps the tap", {187.5, 290}, 0, 0, 0},
        {"取消", {137, 413}, 1, 0, 0},
        {"发送", {237, 413}, 1, 1, 0},
        {"the shade closes", {40, 600}, 1, 1, 1},
        {"the close button closes", close.center(), 1, 1, 2},
    };
    // The order matters because the totals build on each other. The card only reports a close and
    // stays open, which is why the close button can still be tapped after the shade.
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.what);
        tap(harness.window(), t.at);
        EXPECT_EQ(root->property("cancels").toInt(), t.cancels);
        EXPECT_EQ(root->property("sends").toInt(), t.sends);
        EXPECT_EQ(root->property("closes").toInt(), t.closes);
    }

    // Closed, it takes no taps.
    card->setProperty("open", false);
    harness.settle();
    EXPECT_FALSE(card->isVisible());
    tap(harness.window(), QPointF(40, 600));
    // Same point as the shade tap above, and the total stays at 2.
    EXPECT_EQ(root->property("closes").toInt(), 2);
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(PopupCardTest, ThePictureIsDrawnWholeInsideItsFrame) {
    // The scale is the smaller of frame width / picture width and frame height / picture height.
    // For 320 x 160 that is min(0.5, 0.75) = 0.5, giving 160 x 80 with (120 - 80) / 2 = 20 above.
    // For 100 x 200 it is min(1.6, 0.6) = 0.6, giving 60 x 120 with 50 at the left.
    struct Case {
        QSizeF picture;
        QRectF expected;
    };
    const QRectF frame(0, 0, 160, 120);
    const Case cases[] = {
        {{320, 160}, {0, 20, 160, 80}},    // wide: full width, centred vertically
        {{100, 200}, {50, 0, 60, 120}},    // tall: full height, centred horizontally
        {{16, 12}, {0, 0, 160, 120}},      // same shape, grown
        {{0, 0}, {}},                      // nothing to draw
    };
    for (const Case& c : cases) EXPECT_EQ(CardPicture::fittedRect(c.picture, frame), c.expected);

    CardPicture item;
    item.setImageValue(QVariant::fromValue(picture()));
    EXPECT_TRUE(item.hasImage());
    // An invalid QVariant clears the picture that was set before.
    item.setImageValue(QVariant());
    EXPECT_FALSE(item.hasImage());
}

TEST_F(PopupCardTest, CardScreenshotsInChineseAndEnglish) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        MLXLanguageManager::setUserLanguage(language);
        testsupport::QmlHarness harness;
        QQuickItem* root = harness.loadInline(R"(
            import QtQuick
            import IMClient.UI
            Rectangle {
                width: 375; height: 667
                color: Theme.white
                property var picture
                Column {
                    x: 15; y: 20; spacing: 30
                    Repeater { model: 8; TextLabel { text: Tr.tr("好友"); font: Fonts.system(16) } }
                }
                PictureSendCard { objectName: "card"; anchors.fill: parent; open: true; image: parent.picture }
            })");
        ASSERT_TRUE(root);
        // Set only after the load, so the check on hasImage below also proves that the card's
        // binding follows a later change.
        root->setProperty("picture", QVariant::fromValue(picture()));
        harness.settle();
        EXPECT_TRUE(harness.find(QStringLiteral("cardPicture"))->property("hasImage").toBool());
        EXPECT_TRUE(harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/ui-picture-card-%1.png").arg(language)));
        EXPECT_EQ(harness.warnings(), QStringList());
    }
    // The language is static state that outlives this test; the empty code ends the override so
    // later tests don't run in English.
    MLXLanguageManager::setUserLanguage(QString());
}

}  // namespace
