// Small views: the badge's texts, sizes and drawing, the copy label, the rotating progress view,
// the back-to-top button and the underlined text field.
#include "UiTestSupport.h"
#include "support/QmlHarness.h"
#include "ui/CopyLabel.h"
#include "ui/MLBadgeView.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

namespace {

// Adds nothing to UiTest beyond a name for this suite. The tests work in two ways: some call a
// view's C++ object directly and read back its sizes, state or painted pixels, while others load
// QML through a harness, act on items found by object name and read their properties. Timed
// behaviour runs on the fixture's clock_, which a test moves by hand, so a one-second press costs
// no real second.
class SmallViewTest : public UiTest {};

// What one value should give. The top padding is 2 for every value and so has no field here.
struct BadgeCase {
    QString value;
    double leftPadding;
    bool pill;
};

TEST_F(SmallViewTest, BadgeSizeAndPaddingFollowTheValue) {
    MLBadgeView badge;
    const QFontMetricsF fm(badge.badgeTextFont());
    const BadgeCase cases[] = {
        {QStringLiteral("5"), 2, false},
        {QStringLiteral("9"), 2, false},
        {QStringLiteral("12"), 6, true},
        {QStringLiteral("99+"), 6, true},  // its leading digits count: 99
        {QStringLiteral("new"), 2, false},
    };
    for (const BadgeCase& c : cases) {
        SCOPED_TRACE(qPrintable(c.value));
        // One badge serves all rows, so the order matters too: "new" comes after "99+" and must
        // bring the padding back from 6 to 2.
        badge.setBadgeValue(c.value);
        EXPECT_EQ(badge.badgeLeftPadding(), c.leftPadding);
        EXPECT_EQ(badge.badgeTopPadding(), 2);
        EXPECT_EQ(badge.isPill(), c.pill);
        const double h = fm.height();
        // For a text narrower than the line height, w becomes h. With padding 2 the badge is then
        // h + 4 both ways, a circle. A pill's padding of 6 makes it at least h + 12 wide against h
        // + 4 high.
        const double w = std::max(fm.horizontalAdvance(c.value), h);  // never narrower than high
        EXPECT_DOUBLE_EQ(badge.implicitWidth(), w + 2 * c.leftPadding);
        EXPECT_DOUBLE_EQ(badge.implicitHeight(), h + 4);
        EXPECT_GE(badge.implicitWidth(), badge.implicitHeight());
    }
    // The empty value: a dot of twice the paddings.
    badge.setBadgeValue(QString());
    // No text height or width is counted here, only the padding of 2 on both sides: 2 + 2 = 4.
    EXPECT_EQ(badge.implicitWidth(), 4);
    EXPECT_EQ(badge.implicitHeight(), 4);
    // A white ring adds twice its width.
    badge.setBadgeValue(QStringLiteral("5"));
    const double plain = badge.implicitWidth();
    badge.setWhiteCircleWidth(1.5);
    // The ring lies on both sides, so 1.5 adds 2 * 1.5 = 3. The plain width has to be read before
    // the ring is set.
    EXPECT_DOUBLE_EQ(badge.frameWithStr(QStringLiteral("5")).width(), plain + 3);
}

// Paints the badge at a given size, whatever its implicit size. The image is cleared first because
// a new QImage holds undefined pixels; after that, alpha 0 means the badge drew nothing there.
// Fractions of the size are cut off for the image, so pass whole numbers.
QImage paintBadge(MLBadgeView& badge, double width, double height) {
    badge.setSize(QSizeF(width, height));
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    badge.paint(&painter);
    return image;
}

TEST_F(SmallViewTest, BadgeDrawsDotRoundBadgePillAndRing) {
    MLBadgeView badge;
    // The dot and the badge with text use different reds, so the colour also tells which of the
    // two was drawn.
    const QColor red(255, 0, 0), badgeRed(247, 76, 49);
    badge.setBadgeValue(QString());
    QImage dot = paintBadge(badge, 20, 20);
    EXPECT_EQ(dot.pixelColor(10, 10), red);
    EXPECT_EQ(dot.pixelColor(0, 0).alpha(), 0);

    badge.setBadgeValue(QStringLiteral("12"));
    QImage pill = paintBadge(badge, 40, 20);
    // The straight middle part of a pill reaches the top edge; an ellipse's top there is lower.
    EXPECT_EQ(pill.pixelColor(12, 1), badgeRed);
    // A plain rectangle would fill this pixel and the corner; rounded ends leave both empty.
    EXPECT_EQ(pill.pixelColor(3, 1).alpha(), 0);
    EXPECT_EQ(pill.pixelColor(0, 0).alpha(), 0);

    badge.setBadgeValue(QStringLiteral("5"));
    QImage round = paintBadge(badge, 40, 20);
    EXPECT_EQ(round.pixelColor(3, 1).alpha(), 0);
    EXPECT_EQ(round.pixelColor(20, 1), badgeRed);
    // The round shape stretches with the item: a circle 20 wide centred in 40 would leave x = 2
    // empty.
    EXPECT_EQ(round.pixelColor(2, 10), badgeRed);

    badge.setWhiteCircleWidth(3);
    QImage ring = paintBadge(badge, 20, 20);
    // With a ring of 3, the pixel 1 from the edge is still ring and the one 4 from the edge is
    // already fill.
    EXPECT_EQ(ring.pixelColor(10, 1), QColor(Qt::white));
    EXPECT_EQ(ring.pixelColor(4, 10), badgeRed);
}

TEST_F(SmallViewTest, CopyLabelCopiesItsTextAfterALongPressOfOneSecond) {
    testsupport::QmlHarness harness;
    const QString text = QStringLiteral("复制这段文字 copy 🙂");
    QQuickItem* root = harness.loadInline(R"(
        import QtQuick
        import IMClient.UI
        Item {
            width: 375; height: 200
            CopyLabelView { objectName: "label"; y: 100; width: 300; height: 30; text: "" }
        })");
    ASSERT_TRUE(root);
    QQuickItem* label = harness.find(QStringLiteral("label"));
    label->setProperty("text", text);
    // A known earlier content shows later that opening the menu leaves the clipboard alone and
    // that only the menu item writes to it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    // Shorter than a second: nothing.
    ASSERT_TRUE(harness.press(QStringLiteral("copyLabelArea")));
    clock_->advance(999);
    ASSERT_TRUE(harness.release(QStringLiteral("copyLabelArea")));
    // Releasing at 999 ms must cancel the press for good; a timer left running would open the menu
    // during these 5 seconds.
    clock_->advance(5000);
    EXPECT_FALSE(harness.find(QStringLiteral("copyMenu"))->isVisible());

    ASSERT_TRUE(harness.press(QStringLiteral("copyLabelArea")));
    clock_->advance(1000);
    // The menu has to outlive the release, otherwise there would be nothing to click.
    harness.release(QStringLiteral("copyLabelArea"));
    EXPECT_TRUE(harness.find(QStringLiteral("copyMenu"))->isVisible());
    EXPECT_EQ(label->property("color").value<QColor>(), QColor(0xef, 0xef, 0xf4));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    ASSERT_TRUE(harness.click(QStringLiteral("copyMenuItem")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    EXPECT_FALSE(harness.find(QStringLiteral("copyMenu"))->isVisible());
    EXPECT_EQ(label->property("color").value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(SmallViewTest, CopyMenuClosedWithoutCopyingKeepsTheGreyBackground) {
    CopyLabel label(clock_);
    label.setText(QStringLiteral("文字"));
    label.press();
    clock_->advance(1000);
    label.release();
    EXPECT_TRUE(label.menuVisible());
    label.dismissMenu();
    EXPECT_FALSE(label.menuVisible());
    // The menu and the highlight are separate states: dismissing clears the first only, whereas
    // copying, in the test above, also turns the background white again.
    EXPECT_TRUE(label.highlighted());
    EXPECT_EQ(label.backgroundColor(), QColor(0xef, 0xef, 0xf4));
}

TEST_F(SmallViewTest, ProgressViewTurnsOnceASecondForEver) {
    testsupport::QmlHarness harness;
    QQuickItem* root = harness.load(QStringLiteral("ProgressView"));
    ASSERT_TRUE(root);
    // The checks read the animation's settings instead of watching it turn, so they need no
    // waiting.
    QObject* animation = root->findChild<QObject*>(QStringLiteral("rotationAnimation"));
    ASSERT_TRUE(animation);
    EXPECT_TRUE(animation->property("running").toBool());
    EXPECT_EQ(animation->property("duration").toInt(), 1000);
    EXPECT_EQ(animation->property("loops").toInt(), -1);  // Animation.Infinite
    EXPECT_EQ(animation->property("to").toDouble(), 360);
}

TEST_F(SmallViewTest, ScrollTopButtonShowsPastTheDistanceAndScrollsToTheTop) {
    testsupport::QmlHarness harness;
    QQuickItem* root = harness.loadInline(R"(
        import QtQuick
        import IMClient.UI
        Item {
            id: screen
            width: 375; height: 667
            property int type: 0
            Flickable {
                id: list
                objectName: "list"
                anchors.fill: parent
                contentHeight: 5000
            }
            ScrollTopButton { objectName: "top"; scrollView: list; animationType: screen.type }
        })");
    ASSERT_TRUE(root);
    QQuickItem* list = harness.find(QStringLiteral("list"));
    QQuickItem* button = harness.find(QStringLiteral("top"));
    // Where the button rests for one animation type. Type 0 comes up from the bottom edge (y 667
    // to 487), type 1 comes in from the right edge (x 375 to 325), and type 2 stays in place and
    // changes its opacity from 0 to 1.
    struct Case {
        int type;
        QPointF hidden, shown;
        double hiddenOpacity;
    };
    const Case cases[] = {
        {0, {325, 667}, {325, 487}, 1},
        {1, {375, 487}, {325, 487}, 1},
        {2, {325, 487}, {325, 487}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        root->setProperty("type", c.type);
        // Each type starts from the top of the list, so that the hidden state is checked before
        // any scrolling.
        list->setProperty("contentY", 0);
        harness.settle();
        EXPECT_EQ(button->position(), c.hidden);
        EXPECT_EQ(button->opacity(), c.hiddenOpacity);
        list->setProperty("contentY", 667);  // not past the distance (the screen's height)
        harness.settle();
        EXPECT_EQ(button->position(), c.hidden);
        // The comparison is strict: 667 equals the distance and keeps the button hidden, 668 is
        // the first whole value past it.
        list->setProperty("contentY", 668);
        harness.settle();
        EXPECT_EQ(button->position(), c.shown);
        EXPECT_EQ(button->opacity(), 1);
        ASSERT_TRUE(harness.click(QStringLiteral("scrollTopArea")));
        EXPECT_EQ(list->property("contentY").toDouble(), 0);
        EXPECT_EQ(button->position(), c.hidden);
    }
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(SmallViewTest, TextFieldLimitWaitsForTheCompositionToEnd) {
    testsupport::QmlHarness harness;
    QQuickItem* root = harness.loadInline(R"(
        import QtQuick
        import IMClient.UI
        QX_TextField { width: 315; maxLength: 5; placeholder: "请输入手机号" })");
    ASSERT_TRUE(root);
    auto* input = harness.find(QStringLiteral("textFieldInput"));
    ASSERT_TRUE(input);
    input->forceActiveFocus();
    // An open composition is not cut ...
    QInputMethodEvent composing(QStringLiteral("zhongguoren"), {});
    QCoreApplication::sendEvent(input, &composing);
    harness.settle();
    EXPECT_EQ(input->property("preeditText").toString(), QStringLiteral("zhongguoren"));
    // ... the committed text is.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中华人民共和国"));
    QCoreApplication::sendEvent(input, &commit);
    harness.settle();
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("中华人民共"));
    EXPECT_EQ(harness.warnings(), QStringList());
}

}  // namespace
