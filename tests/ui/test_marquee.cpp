// The marquee: label positions per timer tick in every mode and direction, on the fake clock.
#include "UiTestSupport.h"
#include "support/QmlHarness.h"
#include "ui/HorizonScrollText.h"

#include <utility>
#include <vector>

namespace {

constexpr double W = 100;  // the view's width

struct MarqueeCase {
    const char* name;
    // Mode 0 is continuous, 1 intermittent, 2 from outside and 3 wandering; direction 0 moves left
    // and 1 right. The wide wandering case has direction 1, yet its first step still goes to -1.
    int mode, direction;
    double textWidth;
    // Label 2's value is compared only in mode 0; in the other modes the 0 is filler.
    std::pair<double, double> start;  // label 1 and label 2 (label 2 only in mode 0)
    // After n ticks: the labels' x.
    std::vector<std::pair<int, std::pair<double, double>>> after;
};

class MarqueeTest : public UiTest {
protected:
    // The order matters: setText comes before the fixed width because a new text changes the
    // width, and the direction comes before the mode because a direction set later leaves the
    // labels where they are. So a 50-wide label moving right in mode 1 starts at 100 - 50 = 50.
    std::unique_ptr<HorizonScrollText> make(int mode, int direction, double textWidth, double speed = 0.03) {
        auto view = std::make_unique<HorizonScrollText>(clock_, W, 20);
        view->setText(QStringLiteral("群公告：今晚八点开会"));
        view->setTextWidthForTesting(textWidth);
        view->setMoveDirection(direction);
        view->setMoveMode(mode);
        view->setSpeed(speed);
        return view;
    }
};

TEST_F(MarqueeTest, LabelsMoveOnePointPerTickAndWrapByMode) {
    // A wrap takes a tick of its own: 50 points wide and moving left, the label reaches -50 at
    // tick 50 and is back at 0 at tick 51. In mode 0 the wrapping label lands one text width
    // behind the other after that one has stepped: at tick 301 label 2 is at -1, so label 1 goes
    // to -1 + 300 = 299.
    const MarqueeCase cases[] = {
        {"intermittent left", 1, 0, 50, {0, 0}, {{1, {-1, 0}}, {50, {-50, 0}}, {51, {0, 0}}, {52, {-1, 0}}}},
        {"intermittent right", 1, 1, 50, {50, 0}, {{1, {51, 0}}, {50, {100, 0}}, {51, {50, 0}}}},
        // Two labels 300 apart that take turns re-entering right after each other.
        {"continuous left", 0, 0, 300, {0, 300}, {{1, {-1, 299}}, {300, {-300, 0}}, {301, {299, -1}}, {601, {-1, 299}}}},
        {"continuous right", 0, 1, 30, {70, 40}, {{1, {71, 41}}, {30, {100, 70}}, {31, {41, 71}}, {61, {71, 41}}}},
        {"from outside left", 2, 0, 50, {100, 0}, {{1, {99, 0}}, {150, {-50, 0}}, {151, {100, 0}}}},
        // Starts at +T (not −T) when moving right.
        {"from outside right", 2, 1, 50, {50, 0}, {{1, {51, 0}}, {50, {100, 0}}, {51, {-50, 0}}}},
        // Narrower than the view: bounces between the edges.
        {"wandering narrow", 3, 0, 50, {0, 0}, {{1, {-1, 0}}, {2, {0, 0}}, {52, {50, 0}}, {53, {51, 0}}, {54, {50, 0}}}},
        // Wider: swings between 2 points past either end.
        {"wandering wide", 3, 1, 150, {0, 0}, {{1, {-1, 0}}, {53, {-53, 0}}, {54, {-52, 0}}, {109, {3, 0}}, {110, {2, 0}}}},
        {"wandering exact", 3, 0, 100, {0, 0}, {{1, {0, 0}}, {500, {0, 0}}}},
    };
    for (const MarqueeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = make(c.mode, c.direction, c.textWidth);
        EXPECT_EQ(view->labelCount(), c.mode == 0 ? 2 : 1);
        EXPECT_EQ(view->label1X(), c.start.first);
        if (c.mode == 0) {
            EXPECT_EQ(view->label2X(), c.start.second);
        }
        int ticks = 0;
        for (const auto& [n, xs] : c.after) {
            // Tick counts are totals since the start, so they must ascend and only the difference
            // is advanced: from 51 to 52 is one step of 30 ms, the default speed of 0.03 s.
            clock_->advance(30 * (n - ticks));
            ticks = n;
            SCOPED_TRACE(n);
            EXPECT_EQ(view->label1X(), xs.first);
            if (c.mode == 0) {
                EXPECT_EQ(view->label2X(), xs.second);
            }
        }
    }
}

TEST_F(MarqueeTest, SpeedIsTheIntervalOfOneStep) {
    auto view = make(1, 0, 50, 0.1);
    clock_->advance(99);
    EXPECT_EQ(view->label1X(), 0);
    clock_->advance(1);
    EXPECT_EQ(view->label1X(), -1);
    // One long advance must deliver every step that falls due: 1000 ms at 100 ms each is ten
    // steps, from -1 to -11.
    clock_->advance(1000);
    EXPECT_EQ(view->label1X(), -11);
}

TEST_F(MarqueeTest, StopPutsTheLabelsBackAndStopsTheTimer) {
    auto view = make(1, 1, 30);
    // Ten steps from the start at 100 - 30 = 70 give 80.
    clock_->advance(300);
    EXPECT_EQ(view->label1X(), 80);
    view->stop();
    EXPECT_FALSE(view->moving());
    EXPECT_EQ(view->label1X(), W - 30);
    clock_->advance(300);
    EXPECT_EQ(view->label1X(), W - 30);
    view->move();
    // After a restart the first step comes one full interval later, from 70 to 71.
    clock_->advance(30);
    EXPECT_EQ(view->label1X(), W - 29);
}

TEST_F(MarqueeTest, DirectionSetAfterTheModeKeepsThePlacesAndMovesTheNewWay) {
    auto view = make(1, 0, 50);
    view->setMoveDirection(1);
    // Had the direction been set before the mode, the label would start at 50.
    EXPECT_EQ(view->label1X(), 0);
    clock_->advance(30);
    EXPECT_EQ(view->label1X(), 1);
}

TEST_F(MarqueeTest, SameTextChangesNothingLongerTextWidensInPlace) {
    // Built without make(), which would replace the measured width that this test compares.
    auto view = std::make_unique<HorizonScrollText>(clock_, W, 20);
    view->setText(QStringLiteral("短"));
    view->setMoveMode(0);
    clock_->advance(30 * 3);
    const double x1 = view->label1X(), width = view->textWidth();
    int changes = 0;
    QObject::connect(view.get(), &HorizonScrollText::textChanged, [&] { ++changes; });
    view->setText(QStringLiteral("短"));
    EXPECT_EQ(changes, 0);
    view->setText(QStringLiteral("短短短短短短"));
    EXPECT_EQ(changes, 1);
    EXPECT_GT(view->textWidth(), width);
    EXPECT_EQ(view->label1X(), x1);
    // Label 2 has to shift when the width grows, or the longer label 1 would overlap it.
    EXPECT_EQ(view->label2X(), x1 + view->textWidth());
}

TEST_F(MarqueeTest, ViewDrawsTheLabelsWhereTheMarqueeSays) {
    testsupport::QmlHarness harness;
    QQuickItem* root = harness.loadInline(R"(
        import QtQuick
        import IMClient.UI
        HorizonScrollTextView {
            width: 100; height: 20
            moveMode: 0
            speed: 0.1
            text: "群公告：今晚八点在三楼会议室开会，请准时参加"
        })");
    ASSERT_TRUE(root);
    QQuickItem* label1 = harness.find(QStringLiteral("marqueeLabel1"));
    QQuickItem* label2 = harness.find(QStringLiteral("marqueeLabel2"));
    ASSERT_TRUE(label1 && label2);
    EXPECT_TRUE(label2->isVisible());
    // The width depends on the font, so later positions are checked relative to it.
    const double textWidth = label1->width();
    EXPECT_GT(textWidth, 100);
    EXPECT_EQ(label2->x(), textWidth);
    // At 0.1 s per step, 500 ms is five steps, so both labels move left by 5.
    clock_->advance(500);
    harness.settle();
    EXPECT_EQ(label1->x(), -5);
    EXPECT_EQ(label2->x(), textWidth - 5);
    // QML reports binding errors as warnings, not failures, so the list must be checked
    // explicitly.
    EXPECT_EQ(harness.warnings(), QStringList());
}

}  // namespace
