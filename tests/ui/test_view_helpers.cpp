// The view helpers of the kit: the frame shortcuts (in C++ and as QML's attached Frame), views
// made tappable from code, the stretchable picture (its caps keep their size) and the picture
// view that draws an animation's current frame, else its still picture.
#include "support/QmlHarness.h"
#include "support/TestGif.h"
#include "support/TestSupport.h"
#include "ui/AnimatedImageView.h"
#include "ui/FingerClick.h"
#include "ui/ViewFrame.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_view_helpers {

// What a tap calls.
class TapTarget : public QObject {
    Q_OBJECT
public:
    int taps = 0;
    // Has to be invokable, because FingerClick is given the method as a name, which can only be
    // found through the meta-object.
    Q_INVOKABLE void fingerTapped() { ++taps; }
};

TEST(ViewFrame, EachSetterChangesOnlyItsOwnValue) {
    struct Case {
        const char* name;
        std::function<void(QQuickItem*)> set;
        QRectF expected;  // from (10, 20, 40, 30)
    } cases[] = {
        {"x", [](QQuickItem* v) { ViewFrame::setX(v, 5); }, {5, 20, 40, 30}},
        {"y", [](QQuickItem* v) { ViewFrame::setY(v, 7); }, {10, 7, 40, 30}},
        {"maxX keeps the width", [](QQuickItem* v) { ViewFrame::setMaxX(v, 100); }, {60, 20, 40, 30}},
        {"maxY keeps the height", [](QQuickItem* v) { ViewFrame::setMaxY(v, 100); }, {10, 70, 40, 30}},
        {"centerX", [](QQuickItem* v) { ViewFrame::setCenterX(v, 50); }, {30, 20, 40, 30}},
        {"centerY", [](QQuickItem* v) { ViewFrame::setCenterY(v, 50); }, {10, 35, 40, 30}},
        {"width keeps the origin", [](QQuickItem* v) { ViewFrame::setWidth(v, 8); }, {10, 20, 8, 30}},
        {"height keeps the origin", [](QQuickItem* v) { ViewFrame::setHeight(v, 9); }, {10, 20, 40, 9}},
        {"size keeps the origin", [](QQuickItem* v) { ViewFrame::setSize(v, {1, 2}); }, {10, 20, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case, so one setter's result cannot leak into the next.
        QQuickItem view;
        view.setPosition({10, 20});
        view.setSize({40, 30});
        // With x 10, y 20, width 40 and height 30: right edge 10 + 40 = 50, bottom 20 + 30 = 50,
        // centre 10 + 20 = 30 across and 20 + 15 = 35 down.
        EXPECT_EQ(ViewFrame::maxX(&view), 50);
        EXPECT_EQ(ViewFrame::maxY(&view), 50);
        EXPECT_EQ(ViewFrame::centerX(&view), 30);
        EXPECT_EQ(ViewFrame::centerY(&view), 35);
        // The edge and centre setters move the view and leave its size alone. A right edge of 100
        // gives x = 100 - 40 = 60; a centre of 50 gives x = 50 - 20 = 30.
        c.set(&view);
        EXPECT_EQ(QRectF(view.position(), view.size()), c.expected);
    }
}

TEST(ViewFrame, QmlReadsAndWritesTheAttachedFrame) {
    testsupport::QmlHarness h;
    QQuickItem* root = h.loadInline(R"(
import QtQuick
import IMClient.UI
Item {
    width: 200; height: 200
    Item { id: title; objectName: "title"; y: 5; width: 10; height: 20 }
    Item { objectName: "below"; y: title.Frame.maxY + 10; width: 10; height: 10 }
    Item { objectName: "right"; width: 40; height: 10; Frame.maxX: 100 }
}
)");
    ASSERT_TRUE(root);
    // The title's bottom is 5 + 20 = 25, plus the gap of 10.
    EXPECT_EQ(h.find(QStringLiteral("below"))->y(), 35);
    // The right edge was written as 100 and the width is 40, so the item moves to 60 and is not
    // widened.
    EXPECT_EQ(h.find(QStringLiteral("right"))->x(), 60);
    EXPECT_EQ(h.find(QStringLiteral("right"))->width(), 40);
    // Changes the height from C++, with no write to the binding. The bottom becomes 5 + 50 = 55,
    // so the item below has to move to 65.
    h.find(QStringLiteral("title"))->setHeight(50);
    h.settle();
    EXPECT_EQ(h.find(QStringLiteral("below"))->y(), 65) << "a binding on the frame follows it";
}

// A press at one point of the window and a release at another.
void pressAndRelease(QQuickWindow& window, QPointF press, QPointF release) {
    for (auto [type, at] : {std::pair{QEvent::MouseButtonPress, press}, std::pair{QEvent::MouseButtonRelease, release}}) {
        // The event goes straight to the window, so one point serves as both local and scene
        // position. The held buttons are the left one during the press and none at the release, as
        // with a real mouse.
        QMouseEvent event(type, at, at, window.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier,
                          QPointingDevice::primaryPointingDevice());
        QGuiApplication::sendEvent(&window, &event);
    }
}

TEST(FingerClick, ATapOnTheViewCallsTheTargetOnlyWhenAllThreeAreGiven) {
    testsupport::QmlHarness h;
    ASSERT_TRUE(h.loadInline(R"(
import QtQuick
Item {
    width: 200; height: 200
    Rectangle { objectName: "view"; x: 20; y: 20; width: 50; height: 50; enabled: false }
}
)"));
    // The rectangle starts disabled, so the test can see whether a refused call switched it on.
    auto* view = h.find(QStringLiteral("view"));
    TapTarget target;
    // Something missing: the view is left as it was.
    EXPECT_EQ(BasicToolViews::addFingerClick(view, "fingerTapped", nullptr), nullptr);
    EXPECT_EQ(BasicToolViews::addFingerClick(view, "", &target), nullptr);
    EXPECT_EQ(BasicToolViews::addFingerClick(nullptr, "fingerTapped", &target), nullptr);
    EXPECT_EQ(BasicToolViews::addFingerClick(view, "noSuchMethod", &target), nullptr);
    // None of the refused calls, the unknown method name included, may leave a tap area behind or
    // enable the view.
    EXPECT_TRUE(view->childItems().isEmpty());
    EXPECT_FALSE(view->isEnabled());

    FingerTapArea* area = BasicToolViews::addFingerClick(view, "fingerTapped", &target);
    ASSERT_TRUE(area);
    EXPECT_TRUE(view->isEnabled()) << "the view takes touches";
    EXPECT_EQ(area->objectName(), QStringLiteral("viewTap"));
    ASSERT_TRUE(h.click(QStringLiteral("viewTap")));
    EXPECT_EQ(target.taps, 1);
    // A press that leaves the view before it is released is no tap.
    pressAndRelease(h.window(), {45, 45}, {150, 150});
    // The view covers 20 to 70 both ways: the press at 45 is inside, the release at 150 outside,
    // so the count stays at 1.
    EXPECT_EQ(target.taps, 1);
    // The area follows the view's size.
    view->setSize({120, 120});
    // The point 130 was outside the old area but lies inside the new one, which spans 20 to 140.
    // The tap counts only if the area grew with the view.
    pressAndRelease(h.window(), {130, 130}, {130, 130});
    EXPECT_EQ(target.taps, 2);
}

// Paints the view by hand, without a window, and reads one pixel near the middle, clear of the
// edges. A view that draws nothing gives transparent, which matches none of the expected colours.
QColor drawnColour(AnimatedImageView& view) {
    QImage canvas(8, 8, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    view.paint(&p);
    // Ends the painting before the canvas is read.
    p.end();
    return canvas.pixelColor(4, 4);
}

TEST(AnimatedImageView, DrawsTheCurrentFrameElseTheStillPicture) {
    QImage still(4, 4, QImage::Format_RGB32);
    still.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer writes into png, so the bytes are ready once save() returns and no file is
    // needed.
    buffer.open(QIODevice::WriteOnly);
    still.save(&buffer, "PNG");
    const QByteArray gif = testsupport::solidGif({Qt::red, Qt::blue});
    EXPECT_TRUE(AnimatedImageView::isAnimation(gif));
    EXPECT_FALSE(AnimatedImageView::isAnimation(png));
    // A right signature alone is not enough; the data has to be readable as an animation.
    EXPECT_FALSE(AnimatedImageView::isAnimation(QByteArray("GIF89a not really")));

    AnimatedImageView view;
    view.setSize({8, 8});
    // Stopped, so that frames change only through jumpToNextFrame() and the colours do not depend
    // on timing.
    view.setPlaying(false);
    view.setImage(still);
    EXPECT_EQ(drawnColour(view), QColor(Qt::green)) << "no animation: the still picture";
    view.setAnimationData(gif);
    ASSERT_TRUE(view.animated());
    EXPECT_EQ(drawnColour(view), QColor(Qt::red));
    view.jumpToNextFrame();
    EXPECT_EQ(drawnColour(view), QColor(Qt::blue));
    view.jumpToNextFrame();
    EXPECT_EQ(drawnColour(view), QColor(Qt::red)) << "after the last frame, the first";
    // The first round replaces a working animation and the others replace data that was refused.
    // Each time the view falls back to the still picture set at the start, which was never set
    // again.
    for (const QByteArray& notMoving : {png, QByteArray("GIF89a not really"), QByteArray()}) {
        view.setAnimationData(notMoving);
        EXPECT_FALSE(view.animated());
        EXPECT_EQ(drawnColour(view), QColor(Qt::green));
    }
}

TEST(StretchImage, TheCapsKeepTheirSizeAndTheMiddleStretches) {
    // 12 x 12: a red border 4 wide around a blue middle.
    QImage source(12, 12, QImage::Format_RGB32);
    source.fill(Qt::red);
    // The temporary painter is destroyed at the end of this statement, so the drawing is finished
    // before the picture is saved.
    QPainter(&source).fillRect(4, 4, 4, 4, Qt::blue);
    // Declared before the harness and so destroyed after it; the picture stays on disk while the
    // scene uses it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plate.png"));
    ASSERT_TRUE(source.save(file));
    testsupport::QmlHarness h(QSize(100, 40));
    ASSERT_TRUE(h.load(QStringLiteral("StretchImage"),
                       {{QStringLiteral("width"), 100}, {QStringLiteral("height"), 40},
                        {QStringLiteral("img"), QUrl::fromLocalFile(file)},
                        {QStringLiteral("capInsets"), QVariantMap{{"top", 4}, {"left", 4}, {"bottom", 4}, {"right", 4}}}}));
    const QImage shown = h.grab().convertToFormat(QImage::Format_RGB32);
    ASSERT_GE(shown.width(), 100);
    const double k = shown.width() / 100.0;  // the device pixel ratio
    // Takes positions in the view's own units and scales them to the pixels of the grab.
    auto at = [&](double x, double y) { return shown.pixelColor(int(x * k), int(y * k)); };
    EXPECT_EQ(at(2, 20), QColor(Qt::red)) << "the left cap";
    EXPECT_EQ(at(97, 20), QColor(Qt::red)) << "the right cap";
    EXPECT_EQ(at(50, 2), QColor(Qt::red)) << "the top cap";
    // The blue begins at 4 if the cap keeps its size. Scaling the whole picture from 12 to 100
    // would make the border about 33 wide, and x = 6 would be red.
    EXPECT_EQ(at(6, 20), QColor(Qt::blue)) << "the cap is not stretched";
    EXPECT_EQ(at(50, 20), QColor(Qt::blue));
    EXPECT_EQ(h.warnings(), QStringList());
}

}  // namespace test_view_helpers

#include "test_view_helpers.moc"
