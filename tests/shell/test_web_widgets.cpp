// The corner target of the web view's back swipe (its geometry, hit test and drawing) and the web
// screens' progress bar.
#include "shell/app/AppWindow.h"
#include "shell/tabs/WebFloatView.h"
#include "shell/tabs/WebPage.h"
#include "support/FakeClock.h"
#include "support/FakeWebPage.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

namespace {

// The side is a third of the screen's width and the square touches the right and bottom edges: for
// 375 x 812 it is 125, at x = 375 - 125 = 250 and y = 812 - 125 = 687.
TEST(WebFloatViewTest, IsTheThirdOfTheWidthSquareInTheBottomRightCorner) {
    struct Case {
        QSizeF screen;
        QRectF frame;
        QRectF image;
        QRectF label;
    };
    const Case cases[] = {
        // s = 125: the image at ((s - 30) / 2 + 10, (s - 20) / 2), the label below it, centred on it.
        {{375, 812}, {250, 687, 125, 125}, {57.5, 52.5, 30, 20}, {10, 72.5, 125, 30}},
        {{300, 600}, {200, 500, 100, 100}, {45, 40, 30, 20}, {10, 60, 100, 30}},
    };
    for (const Case& c : cases) {
        WebFloatView view(c.screen);
        EXPECT_EQ(view.frame(), c.frame);
        EXPECT_EQ(WebFloatView::restingFrame(c.screen), c.frame);
        EXPECT_EQ(view.imageFrame(), c.image);
        EXPECT_EQ(view.labelFrame(), c.label);
        // The image is shifted 10 to the right and the label with it: 57.5 + 15 and 10 + 62.5 both
        // give a centre at 72.5.
        EXPECT_DOUBLE_EQ(view.labelFrame().center().x(), view.imageFrame().center().x());
        EXPECT_DOUBLE_EQ(view.scale(), 1.0);
    }
}

// The disc is centred on the rectangle's bottom right corner with the height as its radius, and
// the arc itself counts as inside. Points beyond the corner are accepted too, since only the
// distance is tested.
TEST(WebFloatViewTest, APointIsInsideWithinTheHeightOfTheBottomRightCorner) {
    const QRectF rect(250, 687, 125, 125);  // corner (375, 812), radius 125
    struct Case {
        QPointF p;
        bool inside;
    };
    const Case cases[] = {
        {{375, 812}, true},          // the centre
        {{250, 812}, true},          // on the arc, left
        {{375, 687}, true},          // on the arc, top
        {{249.9, 812}, false},
        {{260, 697}, false},         // in the square's corner, outside the disc
        {{375 - 88, 812 - 88}, true},  // 124.45 away
        {{375 - 89, 812 - 89}, false}, // 125.87 away
        {{400, 830}, true},          // past the corner, still near it
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebFloatView::pointInCircleRect(c.p, rect), c.inside) << c.p.x() << "," << c.p.y();
}

TEST(WebFloatViewTest, MovesAndScalesWithSignals) {
    WebFloatView view(QSizeF(375, 812));
    int frames = 0;
    int scales = 0;
    QObject::connect(&view, &WebFloatView::frameChanged, [&] { ++frames; });
    QObject::connect(&view, &WebFloatView::scaleChanged, [&] { ++scales; });
    view.setOrigin(QPointF(375, 812));
    EXPECT_EQ(view.frame(), QRectF(375, 812, 125, 125));
    // Setting the same origin again must send no signal, so the count stays at 1. The scale
    // follows the same rule below.
    view.setOrigin(QPointF(375, 812));
    EXPECT_EQ(frames, 1);
    view.setScale(1.1);
    view.setScale(1.1);
    EXPECT_EQ(scales, 1);
    EXPECT_DOUBLE_EQ(view.scale(), 1.1);
}

TEST(WebFloatViewTest, OnlyTheUpperLeftQuarterDiscIsDrawn) {
    WebFloatView view(QSizeF(375, 812));
    // Points are in the view's own coordinates, with the disc centred at (125, 125). (62.5, 62.5)
    // is about 88 away and drawn, while (2, 2) is about 174 away and not.
    EXPECT_TRUE(view.drawsPoint(QPointF(124, 124)));
    EXPECT_TRUE(view.drawsPoint(QPointF(62.5, 62.5)));
    EXPECT_FALSE(view.drawsPoint(QPointF(2, 2)));
    // This point is only about 5 from the centre but lies right of the 125 wide square. The hit
    // test would take such a point; the drawing does not.
    EXPECT_FALSE(view.drawsPoint(QPointF(130, 124)));

    // The view: grey inside the arc, transparent in the square's corner.
    testsupport::QmlHarness harness(QSize(375, 812));
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.loadInline(R"(
import QtQuick
import IMClient.Shell
Item {
    property var geometry
    WebFloatView { view: parent.geometry }
}
)",
                                   {{QStringLiteral("geometry"), QVariant::fromValue(&view)}}));
    harness.settle();
    QQuickItem* target = harness.find(QStringLiteral("webFloatView"));
    ASSERT_TRUE(target);
    EXPECT_EQ(QRectF(target->x(), target->y(), target->width(), target->height()), QRectF(250, 687, 125, 125));
    EXPECT_EQ(harness.find(QStringLiteral("webFloatLabel"))->property("text").toString(), QStringLiteral("悬浮"));
    const QImage image = harness.grab();
    ASSERT_FALSE(image.isNull());
    // The grabbed image may have more pixels than the window has points, so positions are scaled
    // before they are read.
    const qreal ratio = image.width() / 375.0;
    auto pixel = [&](double x, double y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
    // (120, 5) in the view is about 120 from the disc's centre, just inside the radius of 125. (3,
    // 3) is about 173 away and must show something else.
    EXPECT_EQ(pixel(250 + 120, 687 + 5).name(), QStringLiteral("#5a585a"));
    EXPECT_NE(pixel(250 + 3, 687 + 3).name(), QStringLiteral("#5a585a"));
    EXPECT_EQ(harness.warnings(), QStringList());
}

// ---- the progress bar ----

class ProgressBarTest : public ::testing::Test {
protected:
    // The bar takes its timers from this clock, so the reset delay passes only when a test
    // advances it.
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
};

TEST_F(ProgressBarTest, FollowsTheProgressAndDropsToZeroHalfASecondAfterACompleteLoad) {
    WebProgressBar bar(clock);
    FakeWebPage page;
    page.holdLoads = true;
    bar.follow(&page);
    page.load(QUrl(QStringLiteral("http://example.test/")));
    // The held fake load stands at 0.1 as soon as it starts, and the bar picks this up without
    // being told.
    EXPECT_DOUBLE_EQ(bar.progress(), 0.1);
    EXPECT_TRUE(bar.animated());
    page.setProgress(1.0);
    EXPECT_DOUBLE_EQ(bar.progress(), 1.0);
    // Full until the last millisecond of the delay, zero on the next: the two checks fix the delay
    // from both sides.
    clock->advance(WebProgressBar::kResetDelayMs - 1);
    EXPECT_DOUBLE_EQ(bar.progress(), 1.0);
    clock->advance(1);
    EXPECT_DOUBLE_EQ(bar.progress(), 0.0);
    EXPECT_FALSE(bar.animated());
    // Still shown: no navigation has finished yet.
    EXPECT_TRUE(bar.shown());
}

TEST_F(ProgressBarTest, IsRemovedForGoodOnceANavigationFinishesButNotOnAFailure) {
    WebProgressBar bar(clock);
    FakeWebPage page;
    page.holdLoads = true;
    bar.follow(&page);
    page.load(QUrl(QStringLiteral("http://example.test/")));
    // The failure comes first on purpose: it must neither remove the bar nor keep the later
    // success from doing so.
    page.finishLoad(false);
    EXPECT_TRUE(bar.shown());
    page.load(QUrl(QStringLiteral("http://example.test/2")));
    page.finishLoad(true);
    EXPECT_FALSE(bar.shown());
    // A new load after the removal must not bring the bar back, neither while it runs nor when it
    // finishes.
    page.load(QUrl(QStringLiteral("http://example.test/3")));
    page.finishLoad(true);
    EXPECT_FALSE(bar.shown());
}

TEST_F(ProgressBarTest, FollowsOnlyTheLastPageAndSurvivesItsDeletion) {
    WebProgressBar bar(clock);
    auto first = std::make_unique<FakeWebPage>();
    FakeWebPage second;
    bar.follow(first.get());
    bar.follow(&second);
    // The bar was pointed at the second page, so a change on the first one is no longer heard.
    first->setProgress(0.7);
    EXPECT_DOUBLE_EQ(bar.progress(), 0.0);
    second.setProgress(0.4);
    EXPECT_DOUBLE_EQ(bar.progress(), 0.4);
    first.reset();
    // The first page is already destroyed here, and letting go of the second must work all the
    // same. The bar then keeps its last value of 0.4 and ignores the 0.9.
    bar.follow(nullptr);
    second.setProgress(0.9);
    EXPECT_DOUBLE_EQ(bar.progress(), 0.4);
}

TEST_F(ProgressBarTest, ANewCompleteLoadRestartsTheResetDelay) {
    WebProgressBar bar(clock);
    bar.setProgress(1.0);
    clock->advance(400);
    // Falling below 1 calls off the reset that was due at 500 ms. The second full value at 400 ms
    // starts a new delay: at 800 ms the bar is still full, and at 900 ms it drops to zero.
    bar.setProgress(0.3);
    bar.setProgress(1.0);
    clock->advance(400);
    EXPECT_DOUBLE_EQ(bar.progress(), 1.0);
    clock->advance(100);
    EXPECT_DOUBLE_EQ(bar.progress(), 0.0);
}

}  // namespace
