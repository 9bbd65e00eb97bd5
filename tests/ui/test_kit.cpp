// The shared components of IMClient.UI (disclosure row, swipe-action row, avatar, badge, empty
// state, pop-up menu, action sheet, coach mark, guide and launch pages, the HUD ring) and the
// application icon: what each does when tapped or swiped, where it puts its parts, and a sample of
// them all as PNGs in Chinese and in English.
#include "UiTestSupport.h"
#include "foundation/CustomFontSizeTool.h"
#include "support/QmlHarness.h"
#include "support/Wait.h"
#include "ui/AppIcon.h"
#include "ui/AvatarImageProvider.h"

#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QtMath>

namespace {

using ui::AvatarImages;

class KitTest : public UiTest {
protected:
    // gtest builds a new fixture for each test, so this clear runs before every test and no test
    // depends on avatars left by an earlier one.
    KitTest() { AvatarImages::instance().clearForTesting(); }

    // A press, moves in steps and a release, in window coordinates.
    static void drag(QQuickWindow& window, QPointF from, QPointF to, int steps = 8) {
        // The event is delivered synchronously, so the window has handled each one before the next
        // is sent. The buttons argument is the state after the event: left held during press and
        // moves, none at the release.
        auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, at, window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QGuiApplication::sendEvent(&window, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // The positions are spread evenly and the last move lands on the end point. A drag from x
        // 300 to 260 in 8 steps moves 5 pixels each time, so the row sees a gradual swipe and not
        // one jump.
        for (int i = 1; i <= steps; ++i) send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    // With zero steps the move loop does not run, so nothing is divided by steps and the press and
    // release fall on the same point.
    static void tap(QQuickWindow& window, QPointF at) { drag(window, at, at, 0); }

    // The item is dereferenced, so it must exist. Scene coordinates let parts with different
    // parents be compared with each other and with the window's edges.
    static QRectF sceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }
};

TEST_F(KitTest, DisclosureRowShowsItsPartsAndReportsTaps) {
    testsupport::QmlHarness harness;
    QQuickItem* row = harness.loadInline(R"(
        import QtQuick
        import IMClient.UI
        DisclosureRow {
            width: 375; icon: "tab_friend"; title: "新朋友"; detail: "3"
            property int taps: 0
            onTapped: ++taps
        })");
    ASSERT_TRUE(row);
    // The row's own handler counts the taps, so the count of one below shows that a single click
    // is reported exactly once.
    ASSERT_TRUE(harness.click(QStringLiteral("disclosureArea")));
    EXPECT_EQ(row->property("taps").toInt(), 1);
    const QRectF icon = sceneRect(harness.find(QStringLiteral("disclosureIcon")));
    const QRectF title = sceneRect(harness.find(QStringLiteral("disclosureTitle")));
    const QRectF detail = sceneRect(harness.find(QStringLiteral("disclosureDetail")));
    const QRectF chevron = sceneRect(harness.find(QStringLiteral("disclosureChevron")));
    // From here the parts are checked from left to right: icon, title, detail, chevron. Detail and
    // chevron may touch, while the other pairs need a gap, and nothing may pass the row's width of
    // 375.
    EXPECT_LT(icon.right(), title.left());
    EXPECT_LT(title.right(), detail.left());
    EXPECT_LE(detail.right(), chevron.left());
    EXPECT_LE(chevron.right(), 375);
    // The separator starts under the title.
    EXPECT_EQ(sceneRect(harness.find(QStringLiteral("disclosureSeparator"))).left(), title.left());
    // Without an icon or chevron, the title starts at the margin and the detail ends at it.
    row->setProperty("icon", QString());
    row->setProperty("chevron", false);
    // The positions below are read after settling, once the row has been laid out again for the
    // changed properties. The margin is 15 on both sides, so the detail ends at 360.
    harness.settle();
    EXPECT_EQ(sceneRect(harness.find(QStringLiteral("disclosureTitle"))).left(), 15);
    EXPECT_EQ(sceneRect(harness.find(QStringLiteral("disclosureDetail"))).right(), 375 - 15);
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(KitTest, TheRowFamilyPutsItsAccessoryBeforeTheChevron) {
    testsupport::QmlHarness harness;
    // Three rows share one column because they are built from the same named parts, which lets one
    // lookup serve them all.
    QQuickItem* column = harness.loadInline(R"(
        import QtQuick
        import IMClient.UI
        Column {
            width: 375
            ValueRow { objectName: "value"; width: 375; title: "群名称"; value: "周末徒步"; chevron: true }
            AvatarRow { objectName: "avatar"; width: 375; title: "群头像"; avatar: "image://avatar/group/7?v=0&name=T" }
            QrRow { objectName: "qr"; width: 375; title: "群二维码" }
        })");
    ASSERT_TRUE(column);
    harness.settle();
    // The parts have the same object names in each of the three rows. The lookup takes all items
    // with the part's name and climbs the parents of each until it meets the row's name, so it
    // returns the part that belongs to that row, or an empty rectangle if there is none.
    auto part = [&](const char* row, const char* name) {
        for (QQuickItem* item : harness.findAll(QString::fromLatin1(name)))
            for (QQuickItem* p = item; p; p = p->parentItem())
                if (p->objectName() == QLatin1String(row)) return sceneRect(item);
        return QRectF();
    };
    // A value row: its value after the title, before the chevron.
    EXPECT_LT(part("value", "disclosureTitle").right(), part("value", "disclosureDetail").left());
    EXPECT_LE(part("value", "disclosureDetail").right(), part("value", "disclosureChevron").left());
    // The avatar row is taller, its picture at the right edge's margin.
    EXPECT_EQ(harness.find(QStringLiteral("avatar"))->height(), 80);
    // The picture is 60 wide and ends at 375 - 15 = 360, so it starts at 300.
    const QRectF avatar = part("avatar", "rowAvatar");
    EXPECT_EQ(avatar.width(), 60);
    EXPECT_EQ(avatar.right(), 375 - 15);
    // The QR picture just before the chevron.
    EXPECT_LE(part("qr", "rowQr").right(), part("qr", "disclosureChevron").left());
    // Together with the check above, this puts the QR picture strictly between the title and the
    // chevron.
    EXPECT_GT(part("qr", "rowQr").left(), part("qr", "disclosureTitle").right());
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(KitTest, ASwitchRowShowsTheScreensStateAndReportsTapsOnItsSwitchOnly) {
    testsupport::QmlHarness harness;
    // The two counters are separate so that a tap on the switch can be told from a tap on the row.
    QQuickItem* row = harness.loadInline(R"(
        import QtQuick
        import IMClient.UI
        SwitchRow {
            width: 375; title: "消息免打扰"; on: false
            property int switchTaps: 0
            property int rowTaps: 0
            onSwitchClicked: ++switchTaps
            onTapped: ++rowTaps
        })");
    ASSERT_TRUE(row);
    harness.settle();
    QQuickItem* knob = harness.find(QStringLiteral("switchKnob"));
    ASSERT_TRUE(knob);
    // The knob's x of 2 is its off position, and the later checks compare against it.
    EXPECT_EQ(knob->x(), 2);
    ASSERT_TRUE(harness.click(QStringLiteral("switchArea")));
    EXPECT_EQ(row->property("switchTaps").toInt(), 1);
    // The switch area takes the click for itself, so the row under it must not report a tap as
    // well.
    EXPECT_EQ(row->property("rowTaps").toInt(), 0);
    EXPECT_EQ(knob->x(), 2);  // the screen decides
    // Only the screen's property moves the knob. Until now the tap was merely reported, so a
    // screen can wait for its request to succeed before it shows the new state.
    row->setProperty("on", true);
    harness.settle();
    EXPECT_GT(knob->x(), 2);
    // Disabled while its request runs: dimmed, and no tap gets through.
    row->setProperty("switchEnabled", false);
    harness.settle();
    EXPECT_LT(harness.find(QStringLiteral("rowSwitch"))->opacity(), 1);
    // The result of the click is not asserted, since the area is disabled at this point. What
    // matters is that the count stays at 1.
    harness.click(QStringLiteral("switchArea"));
    EXPECT_EQ(row->property("switchTaps").toInt(), 1);
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(KitTest, TheSearchFieldReportsEditsAndTheReturnKey) {
    testsupport::QmlHarness harness;
    QQuickItem* field = harness.loadInline(R"(
        import QtQuick
        import IMClient.UI
        SearchField {
            width: 300; placeholder: "搜索群成员"; clearButton: true
            property string last
            property int returns: 0
            onEdited: (t) => last = t
            onAccepted: ++returns
        })");
    ASSERT_TRUE(field);
    QQuickItem* placeholder = harness.find(QStringLiteral("searchPlaceholder"));
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->isVisible());
    QQuickItem* input = harness.find(QStringLiteral("searchField"));
    ASSERT_TRUE(input);
    // Setting the text on the inner input stands in for typing. The field must still report the
    // edit and hide its placeholder, as both follow the text and not a key event.
    input->setProperty("text", QStringLiteral("李"));
    harness.settle();
    EXPECT_EQ(field->property("last").toString(), QStringLiteral("李"));
    EXPECT_FALSE(placeholder->isVisible());
    // The input gets the focus first. Otherwise the check that it has none after the return key
    // would pass without the field doing anything.
    input->forceActiveFocus();
    // Calls the input's accepted signal directly, so the test needs no key event. The field must
    // pass it on and drop the focus.
    QMetaObject::invokeMethod(input, "accepted");
    EXPECT_EQ(field->property("returns").toInt(), 1);
    EXPECT_FALSE(input->hasActiveFocus());  // the return key ends editing
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(KitTest, AFormFieldShowsWhatTheScreenKeptOnceComposingEnds) {
    testsupport::QmlHarness harness;
    // The handler plays the part of the screen: it shortens the text only when composing is over,
    // because changing it in the middle would disturb an input method's unfinished characters.
    QQuickItem* field = harness.loadInline(R"(
        import QtQuick
        import IMClient.UI
        FormField {
            width: 317; caption: "设置备注"; placeholder: "输入备注"; hint: "最长5个字"
            text: "阿迅"
            property var edits: []
            property int clears: 0
            // The screen keeps at most five characters.
            onEdited: (t, composing) => { edits = edits.concat([t + (composing ? "…" : "")]); if (!composing) text = t.substring(0, 5) }
            onCleared: ++clears
        })");
    ASSERT_TRUE(field);
    QQuickItem* input = harness.find(QStringLiteral("formField"));
    ASSERT_TRUE(input);
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("阿迅"));
    // Seven characters go in and the handler keeps substring(0, 5), the first five. The inner
    // input must then show those five too, although it had already accepted seven.
    input->setProperty("text", QStringLiteral("一二三四五六七"));
    harness.settle();
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("一二三四五"));
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("一二三四五"));
    // The clear button while editing.
    input->forceActiveFocus();
    // The clear button is tested while the input has the focus, so the change of focus is settled
    // before the click.
    harness.settle();
    ASSERT_TRUE(harness.click(QStringLiteral("formClear")));
    EXPECT_EQ(field->property("clears").toInt(), 1);
    // The field empties its input by itself. The handler for the clear signal here only counts.
    EXPECT_EQ(input->property("text").toString(), QString());
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(KitTest, TheMemberPickerPageReportsWhatIsTappedAndDoneOnlyWhenEnabled) {
    testsupport::QmlHarness harness;
    // The handlers only record ids and never change the models. The page is therefore shown to
    // report taps without altering the selection itself.
    QQuickItem* page = harness.loadInline(R"(
        import QtQuick
        import IMClient.UI
        MemberPickerPage {
            width: 375; height: 667
            picked: ListModel { ListElement { rowId: "2"; avatar: "image://avatar/user/2?v=0&name=L" } }
            candidates: ListModel {
                ListElement { rowId: "2"; name: "李雷"; avatar: "image://avatar/user/2?v=0&name=L"; selected: true }
                ListElement { rowId: "3"; name: "韩梅梅"; avatar: "image://avatar/user/3?v=0&name=H"; selected: false }
            }
            property var toggledIds: []
            property var pickedIds: []
            property int dones: 0
            onToggled: (id) => toggledIds = toggledIds.concat([id])
            onPickedTapped: (id) => pickedIds = pickedIds.concat([id])
            onDone: ++dones
        })");
    ASSERT_TRUE(page);
    harness.settle();
    const QList<QQuickItem*> rows = harness.findAll(QStringLiteral("pickerRowArea"));
    ASSERT_EQ(rows.size(), 2);
    // The row a click lands on reports its own id.
    const QString tappedId = harness.find(QStringLiteral("pickerRowArea"))->parentItem()->property("rowId").toString();
    ASSERT_TRUE(harness.click(QStringLiteral("pickerRowArea")));
    EXPECT_EQ(page->property("toggledIds").toStringList(), QStringList{tappedId});
    ASSERT_TRUE(harness.click(QStringLiteral("pickedCellArea")));
    // The picked strip holds a single member, so the tapped cell can only report id 2.
    EXPECT_EQ(page->property("pickedIds").toStringList(), QStringList{QStringLiteral("2")});
    // The check marks show the rows' states.
    QStringList marks;
    // Each mark is paired with its row's id, giving strings such as "2 common_check_box_big_on".
    // The earlier tap changed no model, so member 2 is still on and member 3 off.
    for (QQuickItem* check : harness.findAll(QStringLiteral("pickerRowCheck")))
        marks << check->parentItem()->property("rowId").toString() + QLatin1Char(' ') + check->property("name").toString();
    // Sorting makes the comparison independent of the order in which the items are found.
    marks.sort();
    EXPECT_EQ(marks, (QStringList{"2 common_check_box_big_on", "3 common_check_box_big_off"}));
    // The done button is not enabled yet, so the click's result is ignored and the count must stay
    // at 0.
    harness.click(QStringLiteral("pickerDone"));
    EXPECT_EQ(page->property("dones").toInt(), 0);
    page->setProperty("doneEnabled", true);
    // The new state is settled before the click, which must now succeed.
    harness.settle();
    ASSERT_TRUE(harness.click(QStringLiteral("pickerDone")));
    EXPECT_EQ(page->property("dones").toInt(), 1);
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(KitTest, SwipeActionRowOpensOnALeftSwipeAndReportsTheTappedAction) {
    testsupport::QmlHarness harness;
    // The actions are filled in only when a swipe starts, as a screen would do that works them out
    // on demand. The row must cope with having none until then and take its open width from what
    // the handler supplies.
    QQuickItem* row = harness.loadInline(R"(
        import QtQuick
        import IMClient.UI
        SwipeActionRow {
            width: 375
            property int starts: 0
            property string triggered
            property int taps: 0
            onSwipeStarted: { ++starts; actions = [{kind: "delete", title: "删除"}, {kind: "top", title: "置顶"}] }
            onActionTriggered: (kind) => triggered = kind
            onTapped: ++taps
            Rectangle { anchors.fill: parent; objectName: "content" }
        })");
    ASSERT_TRUE(row);
    QQuickItem* front = harness.find(QStringLiteral("swipeFront"));
    ASSERT_TRUE(front);
    // A plain click on the closed row is its normal tap. The count of 1 is the baseline for the
    // later checks that actions and closing add nothing to it.
    ASSERT_TRUE(harness.click(QStringLiteral("swipeArea")));
    EXPECT_EQ(row->property("taps").toInt(), 1);

    // A short swipe springs back.
    drag(harness.window(), {300, 36}, {260, 36});
    harness.settle();
    // The swipe is reported when it starts, so it counts even though the row did not stay open.
    EXPECT_EQ(row->property("starts").toInt(), 1);
    EXPECT_EQ(front->x(), 0);
    EXPECT_FALSE(row->property("open").toBool());

    // Past half of the two actions: open, showing both.
    drag(harness.window(), {300, 36}, {180, 36});
    harness.settle();
    EXPECT_EQ(front->x(), -148);
    EXPECT_TRUE(row->property("open").toBool());
    EXPECT_TRUE(harness.find(QStringLiteral("swipeActiondelete")));
    // The delete action is first in the list and sits at the right edge, so the list runs from the
    // trailing edge inwards.
    const QRectF trailing = sceneRect(harness.find(QStringLiteral("swipeActiondelete")));
    EXPECT_EQ(trailing.right(), 375);  // the first action at the trailing edge

    ASSERT_TRUE(harness.click(QStringLiteral("swipeActiontop")));
    // Each action button is named after its kind, and that kind is what the row reports, not an
    // index or the title.
    EXPECT_EQ(row->property("triggered").toString(), QStringLiteral("top"));
    EXPECT_EQ(front->x(), 0);
    // Choosing an action closes the row but must not also reach the tap handler of the content.
    EXPECT_EQ(row->property("taps").toInt(), 1);

    // A tap on an open row closes it without a tap of its own.
    drag(harness.window(), {300, 36}, {150, 36});
    harness.settle();
    ASSERT_TRUE(row->property("open").toBool());
    ASSERT_TRUE(harness.click(QStringLiteral("swipeArea")));
    EXPECT_FALSE(row->property("open").toBool());
    EXPECT_EQ(row->property("taps").toInt(), 1);
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(KitTest, PopupMenuSitsUnderItsAnchorAndClosesOnATapOutside) {
    testsupport::QmlHarness harness;
    // The anchor spans x 320 to 364 and y 20 to 64. The third entry has no image, so the menu is
    // also tried with a row that shows only a title.
    QQuickItem* root = harness.loadInline(R"(
        import QtQuick
        import IMClient.UI
        Item {
            width: 375; height: 667
            property int chosen: -1
            property int closes: 0
            Item { id: button; x: 320; y: 20; width: 44; height: 44 }
            PopupMenu {
                objectName: "menuArea"
                anchors.fill: parent
                anchorItem: button
                entries: [{title: "添加好友", image: "tab_friend"}, {title: "创建群聊", image: "tab_msg"}, {title: "扫一扫"}]
                onChosen: (index) => parent.chosen = index
                onClosed: ++parent.closes
            }
        })");
    ASSERT_TRUE(root);
    QQuickItem* area = harness.find(QStringLiteral("menuArea"));
    // The menu's area fills the whole screen, so it has to be hidden while closed or it would take
    // the taps meant for the views below.
    EXPECT_FALSE(area->isVisible());
    area->setProperty("open", true);
    harness.settle();
    QQuickItem* menu = harness.find(QStringLiteral("popupMenu"));
    ASSERT_TRUE(menu && menu->isVisible());
    const QRectF placed = sceneRect(menu);
    // The menu's right edge lines up with the anchor's, 320 + 44 = 364, and its top is the
    // anchor's bottom, 20 + 44 = 64.
    EXPECT_EQ(placed.right(), 364);
    EXPECT_EQ(placed.top(), 64);
    EXPECT_EQ(harness.findAll(QStringLiteral("popupMenuTitle")).size(), 3);

    ASSERT_TRUE(harness.click(QStringLiteral("popupMenuItem1")));
    // Indexes count from 0, so item 1 is the second entry.
    EXPECT_EQ(root->property("chosen").toInt(), 1);
    // This point is at the lower left, away from the menu under the button at the top right.
    tap(harness.window(), QPointF(40, 600));
    EXPECT_EQ(root->property("closes").toInt(), 1);
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(KitTest, PopupMenuFollowsTheFontScale) {
    auto measure = [&](int coefficient) {
        // The scale is set before the harness is built, so the menu is created with it. Each
        // measurement uses a harness of its own.
        CustomFontSizeTool::setFontSizeCoefficient(coefficient);
        testsupport::QmlHarness harness;
        QQuickItem* menu = harness.load(QStringLiteral("PopupMenu"),
                                        {{"width", 375}, {"height", 667}, {"open", true},
                                         {"entries", QVariantList{QVariantMap{{"title", "一键已读"}, {"image", "tab_msg"}}}}});
        // Only the EXPECT form fits here: an ASSERT returns without a value, which a lambda that
        // returns a tuple does not allow.
        EXPECT_TRUE(menu);
        QQuickItem* item = harness.find(QStringLiteral("popupMenuItem0"));
        QQuickItem* title = harness.find(QStringLiteral("popupMenuTitle"));
        QQuickItem* box = harness.find(QStringLiteral("popupMenu"));
        EXPECT_EQ(harness.warnings(), QStringList());
        // The title fits its row and the menu at every scale.
        EXPECT_LE(title->height(), item->height());
        EXPECT_LE(sceneRect(title).right(), sceneRect(box).right());
        // The measurements leave as values because the harness, and the menu with it, is destroyed
        // when the lambda returns.
        return std::make_tuple(item->height(), UIFont::pixelSizeOf(title->property("font").value<QFont>()), box->width(),
                               title->width(), title->x());
    };
    // Rows 50 x scale, the menu 150 x scale, the title 105 x scale wide, 10 right of an icon a
    // third of the row inset by as much.
    struct Case {
        int level;
        double scale;
    };
    // At level 6 the scale is 1.3: the row is 65 high, the menu 195 wide, the title 136.5 wide and
    // the font 19.5 pixels. The title starts at 2 * 65 / 3 + 10, about 53.33.
    for (const Case c : {Case{2, 1.0}, Case{6, 1.3}, Case{1, 0.925}}) {
        SCOPED_TRACE(c.level);
        const auto [row, font, width, titleWidth, titleX] = measure(c.level);
        // The comparisons allow a small tolerance because scaled sizes and thirds of a row are not
        // exact in floating point.
        EXPECT_NEAR(row, 50 * c.scale, 1e-4);
        EXPECT_NEAR(width, 150 * c.scale, 1e-4);
        EXPECT_NEAR(titleWidth, 105 * c.scale, 1e-4);
        EXPECT_NEAR(titleX, 2 * 50 * c.scale / 3 + 10, 1e-4);
        EXPECT_NEAR(font, 15 * c.scale, 1e-4);
    }
    // The size level is set through a static call and outlasts the harness, so it goes back to
    // level 2, scale 1.0, for the tests that follow.
    CustomFontSizeTool::setFontSizeCoefficient(2);
}

TEST_F(KitTest, ActionSheetReportsTheChosenActionOrCancel) {
    testsupport::QmlHarness harness;
    // Actions may be plain strings or objects with a title, and both forms are used here. The
    // sheet only reports: nothing sets open to false, so one sheet serves the choice, the cancel
    // button and the tap on the scrim.
    QQuickItem* sheet = harness.loadInline(R"(
        import QtQuick
        import IMClient.UI
        ActionSheet {
            width: 375; height: 667; open: true
            actions: ["拍照", {title: "删除", destructive: true}]
            property var chosenIndexes: []
            property int cancels: 0
            onChosen: (index) => chosenIndexes = chosenIndexes.concat([index])
            onCancelled: ++cancels
        })");
    ASSERT_TRUE(sheet);
    const QRectF box = sceneRect(harness.find(QStringLiteral("actionSheet")));
    EXPECT_EQ(box.bottom(), 667);  // at the bottom of the area
    ASSERT_TRUE(harness.click(QStringLiteral("actionSheetItem1")));
    // The index counts from 0, so the destructive second action reports 1.
    EXPECT_EQ(sheet->property("chosenIndexes").toList(), QVariantList{1});
    ASSERT_TRUE(harness.click(QStringLiteral("actionSheetCancel")));
    tap(harness.window(), QPointF(100, 50));  // on the scrim
    // The cancel button and the scrim share one signal, hence two cancels.
    EXPECT_EQ(sheet->property("cancels").toInt(), 2);
    // Neither way of cancelling may also appear as a choice, so the list still has its one entry.
    EXPECT_EQ(sheet->property("chosenIndexes").toList().size(), 1);
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(KitTest, BadgeShowsTheCountInTheMutedOrUnreadColour) {
    testsupport::QmlHarness harness;
    QQuickItem* badge = harness.load(QStringLiteral("Badge"), {{"value", "12"}});
    ASSERT_TRUE(badge);
    // The colour is read before muted is set, so the two states are compared on the same badge.
    const QColor unread = badge->property("badgeBackgroundColor").value<QColor>();
    EXPECT_EQ(unread, QColor(0xF7, 0x4C, 0x31));
    EXPECT_EQ(badge->property("badgeValue").toString(), QStringLiteral("12"));
    EXPECT_TRUE(badge->property("pill").toBool());
    badge->setProperty("muted", true);
    EXPECT_EQ(badge->property("badgeBackgroundColor").value<QColor>(), QColor(0xC8, 0xC8, 0xC8));
    // With two digits the badge is a pill, so it must be wider than it is high.
    EXPECT_GT(badge->implicitWidth(), badge->implicitHeight());
    EXPECT_EQ(harness.warnings(), QStringList());
}

// The "短信已发送" HUD: the loading ring's gap shows the box, not a square of another colour.
TEST_F(KitTest, TheHudRingsGapShowsTheBoxColour) {
    testsupport::QmlHarness harness;
    QQuickItem* hud = harness.load(QStringLiteral("HudBox"), {{"image", "toast_loading_still"}, {"text", "短信已发送"}});
    ASSERT_TRUE(hud);
    harness.settle();
    QQuickItem* icon = harness.find(QStringLiteral("hudIcon"));
    QQuickItem* box = harness.find(QStringLiteral("toastBox"));
    ASSERT_TRUE(icon && box);
    const QRectF ring = sceneRect(icon);
    // The canvas paints on a later frame.
    QImage image;
    // The point polled lies at the bottom of the ring, 2 pixels inside its edge, where the stroke
    // turns white once painted. The image is assigned inside the loop, so the checks below use the
    // very frame that passed.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        harness.settle();
        image = harness.grab();
        return image.pixelColor(ring.center().toPoint() + QPoint(0, int(ring.height() / 2) - 2)) == QColor(Qt::white);
    }));
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    // Saved before the checks, so the picture can be looked at when one of them fails.
    image.save(QStringLiteral(SCREENSHOT_DIR "/hud-sms-sent.png"));
    const QRectF boxRect = sceneRect(box);
    // A point 12 pixels in from the box's corner gives the reference colour, so the test does not
    // depend on a fixed value for the box.
    const QColor boxColour = image.pixelColor((boxRect.topLeft() + QPointF(12, 12)).toPoint());
    const QPointF centre = ring.center();
    // The radius runs 1.5 pixels inside the icon's edge, and the samples below are taken around
    // it.
    const qreal radius = ring.width() / 2 - 1.5;
    // Angles run clockwise from the top. At 90 degrees the sine is 1 and the cosine 0, which gives
    // the rightmost point; at 180 the cosine is -1, which adds r to y and gives the lowest point.
    auto at = [&](qreal degreesFromTop, qreal r) {
        const qreal a = qDegreesToRadians(degreesFromTop);
        return image.pixelColor(QPointF(centre.x() + r * qSin(a), centre.y() - r * qCos(a)).toPoint());
    };
    // A difference of up to 3 in each channel still counts as the same colour, which leaves room
    // for rounding when a translucent box is blended.
    auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
    };
    // Inside the gap (and the corner square the gap once was), the box.
    for (const qreal degrees : {20.0, 30.0, 40.0})
        for (const qreal r : {radius - 3, radius, radius + 1})
            EXPECT_TRUE(near(at(degrees, r), boxColour)) << degrees << " " << r << ": " << qPrintable(at(degrees, r).name());
    // The top right corner of the icon's square lies outside the ring, so the box must show there
    // as well.
    EXPECT_TRUE(near(image.pixelColor((ring.topRight() + QPointF(-2, 2)).toPoint()), boxColour));
    // The ring itself is white.
    for (const qreal degrees : {90.0, 180.0, 270.0}) {
        // The stroke has soft edges and the sample points are rounded to whole pixels, so the
        // brightest of three neighbouring radii is judged and not a single pixel.
        int brightest = 0;
        for (const qreal r : {radius - 1, radius, radius + 1}) brightest = std::max(brightest, at(degrees, r).lightness());
        EXPECT_GT(brightest, 230) << degrees;
    }
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(KitTest, HudPicturesComeFromTheIconSet) {
    // These names must show the glyph and hide the ring. A new harness for each name keeps one
    // picture's state from carrying over to the next.
    for (const char* name : {"toast_warn", "toast_error", "Checkmark"}) {
        SCOPED_TRACE(name);
        testsupport::QmlHarness harness;
        QQuickItem* icon = harness.load(QStringLiteral("ToastIcon"), {{"name", name}});
        ASSERT_TRUE(icon);
        EXPECT_TRUE(harness.find(QStringLiteral("toastGlyph"))->isVisible());
        EXPECT_FALSE(harness.find(QStringLiteral("toastRing"))->isVisible());
        EXPECT_EQ(harness.warnings(), QStringList());
    }
}

// The guide's picture keeps clear of "点击进入" and the page dots at every screen height.
TEST_F(KitTest, GuidePagesNeverLayThePictureOverTheButton) {
    // The heights run from a short screen to a tall one at the same width, since it is the
    // vertical space that decides whether picture, button and dots fit.
    for (const int height : {480, 568, 667, 812, 896}) {
        SCOPED_TRACE(height);
        testsupport::QmlHarness harness(QSize(375, height));
        QQuickItem* guide = harness.load(QStringLiteral("GuideView"));
        ASSERT_TRUE(guide);
        QQuickItem* pages = harness.find(QStringLiteral("guidePages"));
        // Pages count from 0, so this is the fourth one, the page that has the enter button.
        pages->setProperty("currentIndex", 3);
        harness.settle();
        QQuickItem* button = harness.find(QStringLiteral("guideEnterButton"));
        ASSERT_TRUE(button && button->isVisible());
        // Several pages can have a picture at the same time. Only the one on the current page
        // overlaps the window: a neighbour that starts at x 375 merely touches its edge, and
        // QRectF does not count touching as intersecting.
        QRectF picture;
        for (QQuickItem* item : harness.findAll(QStringLiteral("guidePicture")))
            if (sceneRect(item).intersects(QRectF(0, 0, 375, height))) picture = sceneRect(item);
        // Stays empty if no picture was on screen, which would make the comparisons below
        // meaningless.
        ASSERT_FALSE(picture.isEmpty());
        const QRectF enter = sceneRect(button);
        EXPECT_TRUE(QRectF(0, 0, 375, height).contains(enter));  // the last page is the one shown
        const QRectF dots = sceneRect(harness.find(QStringLiteral("guideDots")));
        // The order from top to bottom is picture, button, dots, with a gap between each pair, and
        // all of it inside the screen.
        EXPECT_LT(picture.bottom(), enter.top());
        EXPECT_GE(picture.top(), 0);
        EXPECT_LT(enter.bottom(), dots.top());
        EXPECT_LE(dots.bottom(), height);
        // One height is enough for the sample picture.
        if (height == 667) {
            QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
            harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/guide-last-zh-Hans.png"));
        }
        EXPECT_EQ(harness.warnings(), QStringList());
    }
}

// The sign-in screen's hint: the caption points at the switch-line button and never lies over
// "立即注册" just above it, nor over the button itself.
TEST_F(KitTest, CoachMarkCaptionKeepsClearOfTheItemsAroundItsTarget) {
    struct Case {
        int height;
        bool avoidRegister;
    };
    // At height 667 the register button spans y 526 to 567 and the line button 577 to 607. At 812
    // the larger bottom distance applies, giving 651 to 692 and 702 to 732. The gap between them
    // is 10 in both cases, too little for a caption, so the caption has to move above the register
    // button when told to avoid it.
    for (const Case c : {Case{667, true}, Case{568, true}, Case{812, true}, Case{667, false}}) {
        SCOPED_TRACE(c.height);
        testsupport::QmlHarness harness(QSize(375, c.height));
        // The sign-in screen's bottom: "立即注册", "切换线路" and the version line.
        QQuickItem* root = harness.loadInline(R"(
            import QtQuick
            import IMClient.UI
            Item {
                id: screen
                property bool avoidRegister: true
                Rectangle { id: register; objectName: "register"; x: 44; width: 287; height: 41
                            y: screen.height - (screen.height >= 812 ? 120 : 100) - height }
                Rectangle { id: line; objectName: "line"; x: 44; width: 287; height: 30
                            y: screen.height - (screen.height >= 812 ? 80 : 60) - height }
                Rectangle { id: version; objectName: "version"; x: 150; width: 75; height: 14; y: line.y + line.height + 4 }
                CoachMark {
                    anchors.fill: parent
                    target: line
                    avoid: screen.avoidRegister ? [register, version] : []
                    text: "网络不稳定，请点击“切换线路”"
                }
            })", {{"avoidRegister", c.avoidRegister}});
        ASSERT_TRUE(root);
        harness.settle();
        const QRectF caption = sceneRect(harness.find(QStringLiteral("coachMarkText")));
        // The height comes from contentHeight, the space the lines of text really take, because
        // the item itself may be higher than its text.
        const QRectF text(caption.left(), caption.top(), caption.width(),
                          harness.find(QStringLiteral("coachMarkText"))->property("contentHeight").toReal());
        const QRectF reg = sceneRect(harness.find(QStringLiteral("register")));
        const QRectF line = sceneRect(harness.find(QStringLiteral("line")));
        const QRectF ring = sceneRect(harness.find(QStringLiteral("coachMarkRing")));
        // The caption may cover neither the target nor the ring around it, whether or not other
        // items are to be avoided.
        EXPECT_FALSE(text.intersects(line));
        EXPECT_FALSE(text.intersects(ring));
        EXPECT_GE(text.top(), 0);
        if (c.avoidRegister) {
            EXPECT_FALSE(text.intersects(reg)) << text.top() << "-" << text.bottom() << " over " << reg.top();
            // Not overlapping would also be true further down, so this pins the caption above the
            // register button: at height 667 it must end before y 526.
            EXPECT_LT(text.bottom(), reg.top());
        } else {
            // Without it the caption sits right above the target.
            EXPECT_LT(text.bottom(), line.top());
            // At height 667 the target starts at 577, so the caption must end between 557 and 577.
            // This shows that the higher place in the other cases comes from the avoid list and is
            // not the default.
            EXPECT_GT(text.bottom(), line.top() - 20);
        }
        EXPECT_EQ(harness.warnings(), QStringList());
    }
}

TEST_F(KitTest, EmptyStateShowsItsPictureAboveItsText) {
    testsupport::QmlHarness harness;
    // The icon is given by its name in the icon table, while the text of the glyph item is the
    // ligature found there, so this also covers the lookup.
    ASSERT_TRUE(harness.load(QStringLiteral("EmptyState"), {{"width", 300}, {"icon", "empty_chats"}, {"text", "暂无会话"}}));
    QQuickItem* icon = harness.find(QStringLiteral("emptyStateIcon"));
    QQuickItem* text = harness.find(QStringLiteral("emptyStateText"));
    EXPECT_EQ(icon->property("text").toString(), QStringLiteral("forum"));  // the glyph's ligature
    // The picture's bottom must be strictly above the text's top, so the two can neither touch nor
    // overlap.
    EXPECT_LT(sceneRect(icon).bottom(), sceneRect(text).top());
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("暂无会话"));
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(KitTest, TheApplicationIconComesInEverySize) {
    const QIcon icon = ui::appIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 32, 48, 256, 512}) {
        SCOPED_TRACE(side);
        // Each size has to be in the icon itself, because a pixmap could otherwise be scaled from
        // a larger one and still pass.
        EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side)));
        const QImage image = icon.pixmap(side, side).toImage();
        EXPECT_EQ(image.size(), QSize(side, side));
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);                                // rounded corners
        // The sample point follows the size: (8, 1) at 16 and (256, 51) at 512. The colour is
        // compared exactly, so even in the smallest icon this pixel must be pure tile with no
        // blended edge.
        EXPECT_EQ(image.pixelColor(side / 2, side / 10), QColor(0x07, 0x6F, 0xFF));   // the tile
        // The row is 34 percent down: 5 at size 16, 87 at 256. The darkest channel only has to
        // exceed 235 and need not be full white, which leaves room for softened edges at small
        // sizes.
        const QColor bubble = image.pixelColor(side / 2, int(side * 0.34));
        EXPECT_GT(std::min({bubble.red(), bubble.green(), bubble.blue()}), 235) << qPrintable(bubble.name());  // the bubble
    }
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    ui::appIconImage(256).save(QStringLiteral(SCREENSHOT_DIR "/app-icon.png"));
}

// The kit on two phone screens, in Chinese and in English: disclosure rows with icons and
// details, avatars (a user's initials round, a group's mark rounded), badges, a swipe row with its
// actions open, an open pop-up menu; an empty state, the launch mark and an open action sheet.
TEST_F(KitTest, KitScreenshotsInChineseAndEnglish) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    QList<QImage> images;
    for (const QString& code : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        SCOPED_TRACE(qPrintable(code));
        // The language is chosen before the harness is built, so the translated texts are in it
        // from the start.
        MLXLanguageManager::setUserLanguage(code);
        // The width of 750 holds two screens of 375 side by side.
        testsupport::QmlHarness harness(QSize(750, 667));
        // The avatar addresses are required properties, so the scene cannot be created without the
        // values passed at the end of the call. No swipe is made: the row with index 2 sets its
        // actions and opens itself as soon as it is built. The texts go through Tr.tr, which is
        // what makes the two pictures differ.
        QQuickItem* root = harness.loadInline(R"(
            import QtQuick
            import IMClient.UI
            Rectangle {
                id: root
                width: 750; height: 667
                color: Theme.kit.demoBackground
                required property string userAvatar
                required property string groupAvatar
                required property string mutedAvatar
                Rectangle {
                    width: 375; height: 667; clip: true
                    color: Theme.groupedBackground
                    Rectangle { width: parent.width; height: Theme.barHeight; color: Theme.bar.background
                        TextLabel { anchors.horizontalCenter: parent.horizontalCenter; anchors.bottom: parent.bottom
                                    anchors.bottomMargin: 12; text: Tr.tr("消息"); color: Theme.bar.title; font: Fonts.bold(17) }
                        Icon { id: plus; objectName: "plus"; anchors.right: parent.right; anchors.rightMargin: 12
                               anchors.bottom: parent.bottom; anchors.bottomMargin: 10; name: "nav_add" }
                    }
                    Column {
                        y: Theme.barHeight
                        width: parent.width
                        Repeater {
                            model: [
                                {name: "Alice", avatar: root.userAvatar, round: true, badge: "3", muted: false, text: Tr.tr("新消息")},
                                {name: "IM Team", avatar: root.groupAvatar, round: false, badge: "99+", muted: false, text: Tr.tr("群公告")},
                                {name: "Bob", avatar: root.mutedAvatar, round: false, badge: "8", muted: true, text: Tr.tr("撤回一条消息")}
                            ]
                            delegate: SwipeActionRow {
                                id: row
                                required property var modelData
                                required property int index
                                objectName: "sampleRow" + index
                                width: 375
                                Rectangle {
                                    anchors.fill: parent
                                    color: Theme.kit.row
                                    Avatar { id: avatar; x: Theme.margin; anchors.verticalCenter: parent.verticalCenter
                                             source: row.modelData.avatar; round: row.modelData.round }
                                    Badge { x: avatar.x + avatar.width - width / 2 - 2; y: avatar.y - height / 2 + 2
                                            value: row.modelData.badge; muted: row.modelData.muted }
                                    TextLabel { x: 78; y: 15; text: row.modelData.name; color: Theme.textStrong; font: Fonts.system(16) }
                                    TextLabel { x: 78; y: 42; text: row.modelData.text; color: Theme.messages.preview; font: Fonts.system(12) }
                                    Icon { visible: row.modelData.muted; anchors.right: parent.right; anchors.rightMargin: 15; y: 40
                                           name: "row_mute"; size: 14 }
                                    Rectangle { x: 78; anchors.bottom: parent.bottom; width: parent.width - x; height: 1; color: Theme.separator }
                                }
                                Component.onCompleted: if (index === 2) {
                                    actions = [{kind: "delete", title: Tr.tr("删除"), color: Theme.danger},
                                               {kind: "mute", title: Tr.tr("置顶"), color: Theme.textSecondary}]
                                    openActions()
                                }
                            }
                        }
                        Item { width: 1; height: 12 }
                        DisclosureRow { width: 375; icon: "tab_wd"; title: Tr.tr("钱包"); detail: "3" }
                        DisclosureRow { width: 375; icon: "qr_code"; title: Tr.tr("扫一扫") }
                        DisclosureRow { width: 375; icon: "tab_fx"; title: Tr.tr("朋友圈"); detail: Tr.tr("新消息"); separator: false }
                    }
                    PopupMenu {
                        anchors.fill: parent
                        open: true
                        anchorItem: plus
                        entries: [{title: Tr.tr("添加好友"), image: "tab_friend"}, {title: Tr.tr("扫一扫"), image: "qr_code"},
                                  {title: Tr.tr("一键已读"), image: "check_mark"}]
                    }
                }
                Rectangle {
                    x: 375; width: 375; height: 667; clip: true
                    color: Theme.background
                    LaunchView { width: parent.width; height: 200 }
                    EmptyState { y: 220; width: parent.width; icon: "empty_chats"; text: Tr.tr("还没有设置头像！") }
                    ActionSheet {
                        anchors.fill: parent
                        open: true
                        title: Tr.tr("群公告")
                        actions: [Tr.tr("相册"), Tr.tr("表情"), {title: Tr.tr("删除"), destructive: true}]
                    }
                }
            })",
                                              {{"userAvatar", AvatarImages::url(AvatarImages::kUser, QStringLiteral("1001"), 0, QStringLiteral("Alice"))},
                                               {"groupAvatar", AvatarImages::url(AvatarImages::kGroup, QStringLiteral("g1"), 0, QStringLiteral("IM Team"))},
                                               {"mutedAvatar", AvatarImages::url(AvatarImages::kUser, QStringLiteral("1002"), 0, QStringLiteral("Bob"))}});
        ASSERT_TRUE(root);
        // Until the avatars are drawn.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            // Settling inside the condition lets the scene go on working between two looks at it.
            harness.settle();
            const QList<QQuickItem*> pictures = harness.findAll(QStringLiteral("avatarPicture"));
            // The count is checked first, since all_of would accept an empty list. A status of 1
            // is Ready for a QML Image.
            return pictures.size() == 3 &&
                   std::all_of(pictures.begin(), pictures.end(), [](QQuickItem* p) { return p->property("status").toInt() == 1; });
        }));
        const QString file = QStringLiteral(SCREENSHOT_DIR "/kit-%1.png").arg(code);
        ASSERT_TRUE(harness.grabToFile(file)) << qPrintable(file);
        // Read back from the file, so the comparison at the end is between the pictures as saved.
        images << QImage(file);
        EXPECT_EQ(harness.warnings(), QStringList());
    }
    // The chosen language belongs to no harness and would stay English for later tests, so it is
    // set again after the loop.
    MLXLanguageManager::setUserLanguage(QString());
    ASSERT_EQ(images.size(), 2);
    // Equal pictures would mean that the language never reached the screen.
    EXPECT_NE(images[0], images[1]);
}

}  // namespace
