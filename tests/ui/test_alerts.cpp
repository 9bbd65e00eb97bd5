// Alerts: the confirm alert's buttons and layout, the platform-style alert with its shortcut forms
// and the "rejects dismiss" flag, and the feedback shortcuts of the basic tool.
#include "ModelChanges.h"
#include "UiTestSupport.h"
#include "support/QmlHarness.h"
#include "ui/Alerts.h"
#include "ui/BasicToolFeedback.h"
#include "ui/Toast.h"
#include "foundation/MLXLanguageManager.h"

#include <QDir>
#include <QPointer>
#include <QQuickItem>

namespace {

class AlertTest : public UiTest {
protected:
    // Draws the window's alerts and toasts. Until it has been loaded, alerts exist only in the
    // stack and there is nothing to find or click.
    QQuickItem* load() {
        return harness_.load(QStringLiteral("ToastOverlay"), {{QStringLiteral("window"), QVariant::fromValue(window_.get())}});
    }
    AlertStack& alerts() { return *window_->alerts(); }
    // As a member of the derived class it is destroyed before the base class resets window_, so
    // the loaded view never outlives the window it refers to.
    testsupport::QmlHarness harness_;
};

struct ConfirmCase {
    const char* button;  // objectName tapped
    // The tags expected from the result callback; empty means it must not be called at all.
    QList<int> reported;
};

TEST_F(AlertTest, ConfirmReportsTwoOnceAndCancelReportsNothingBothClose) {
    ASSERT_TRUE(load());
    const ConfirmCase cases[] = {{"confirmAlertSure", {2}}, {"confirmAlertCancel", {}}};
    for (const ConfirmCase& c : cases) {
        SCOPED_TRACE(c.button);
        QList<int> reported;
        auto* alert = new ConfirmAlertView(QStringLiteral("消息重发确认"), QStringLiteral("该条消息没有发送成功,重发确认吗"),
                                           QStringLiteral("确认"), QStringLiteral("取消"));
        alert->setResultIndex([&](int tag) { reported << tag; });
        alert->showAlertView(window_.get());
        // The view builds its items after the stack has changed, so a click straight after showing
        // would find no button.
        harness_.settle();
        EXPECT_EQ(alerts().count(), 1);
        ASSERT_TRUE(harness_.click(QString::fromLatin1(c.button)));
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(alerts().count(), 0);
        // The stack being empty does not prove that the view followed, so the drawn box is looked
        // up as well.
        EXPECT_FALSE(harness_.find(QStringLiteral("confirmAlertBox")));
    }
    EXPECT_EQ(harness_.warnings(), QStringList());
}

TEST_F(AlertTest, ConfirmAlertLayoutFollowsItsParts) {
    ASSERT_TRUE(load());
    struct Case {
        QString title, message, sure, cancel;
        // A width of 0 stands for a button that is not shown, and a messageY of -1 means the
        // position is not checked.
        double sureWidth, cancelWidth, messageY;
    };
    // A null text leaves the part out: the remaining button then takes the full 280, while two
    // buttons take 139 and 140, one short of the box.
    const QString null;
    const Case cases[] = {
        {QStringLiteral("标题"), QStringLiteral("内容"), QStringLiteral("确认"), QStringLiteral("取消"), 139, 140, -1},
        {QStringLiteral("标题"), QStringLiteral("内容"), QStringLiteral("确认"), null, 280, 0, -1},
        {QStringLiteral("标题"), QStringLiteral("内容"), null, QStringLiteral("取消"), 0, 280, -1},
        // Without a title the message starts at y 20.
        {null, QStringLiteral("内容"), QStringLiteral("确认"), QStringLiteral("取消"), 139, 140, 20},
    };
    for (const Case& c : cases) {
        auto* alert = new ConfirmAlertView(c.title, c.message, c.sure, c.cancel);
        alert->showAlertView(window_.get());
        harness_.settle();
        QQuickItem* box = harness_.find(QStringLiteral("confirmAlertBox"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->width(), 280);
        QQuickItem* sure = harness_.find(QStringLiteral("confirmAlertSure"));
        QQuickItem* cancel = harness_.find(QStringLiteral("confirmAlertCancel"));
        // A hidden item can keep a width, so visibility decides first and an absent button counts
        // as 0.
        EXPECT_EQ(sure->isVisible() ? sure->width() : 0, c.sureWidth);
        EXPECT_EQ(cancel->isVisible() ? cancel->width() : 0, c.cancelWidth);
        if (c.messageY >= 0) {
            EXPECT_EQ(harness_.find(QStringLiteral("confirmAlertMessage"))->y(), c.messageY);
        }
        // The box ends with its buttons, 45 high.
        EXPECT_EQ(box->height(), (sure->isVisible() ? sure : cancel)->mapToItem(box, QPointF(0, 45)).y());
        // The cancel tag closes the alert even in the case that has no cancel button. The stack is
        // empty again before the next case looks up items by the same names.
        alert->buttonEvent(ConfirmAlertView::kCancelTag);
        harness_.settle();
    }
    EXPECT_EQ(harness_.warnings(), QStringList());
}

TEST_F(AlertTest, LongMessageWrapsAndTheBoxGrows) {
    ASSERT_TRUE(load());
    double heights[2] = {0, 0};
    // The first message fits on one line and the second cannot, so the two heights compare the
    // same alert with and without wrapping.
    const QString messages[2] = {QStringLiteral("短"), QString(120, QChar(0x957f))};  // 120 × "长"
    for (int i = 0; i < 2; ++i) {
        auto* alert = new ConfirmAlertView(QStringLiteral("标题"), messages[i], QStringLiteral("确认"), QString());
        alert->showAlertView(window_.get());
        harness_.settle();
        heights[i] = harness_.find(QStringLiteral("confirmAlertBox"))->height();
        // The message has to stay within 260 of the box's 280, so the long one can only grow
        // downwards.
        EXPECT_LE(harness_.find(QStringLiteral("confirmAlertMessage"))->width(), 260);
        alert->buttonEvent(ConfirmAlertView::kSureTag);
        harness_.settle();
    }
    // The margin of 40 rules out a difference from rounding or from a small change of spacing.
    EXPECT_GT(heights[1], heights[0] + 40);
}

TEST_F(AlertTest, EnglishTextsWrapBetweenWordsInEveryAlert) {
    ASSERT_TRUE(load());
    const QString message = QStringLiteral(
        "The application could not reach the server. Check the network settings of this computer and try again.");
    const QString title = QStringLiteral("Connection unavailable");
    // Text.Wrap: at a word boundary where the line has one, inside a word only when a word is
    // longer than the line (Text.WrapAnywhere cut "a / pp").
    constexpr int kWrapAtWords = 4;
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        SCOPED_TRACE(language.toStdString());
        // The language is switched before the alert is built, because mlxTr() gives its button
        // text at that moment.
        MLXLanguage::setSystemPreferredLanguagesForTesting({language == QLatin1String("en") ? QStringLiteral("en")
                                                                                          : QStringLiteral("zh-Hans-CN")});
        auto* system = new UIAlertController(title, message, window_.get());
        system->addAction(mlxTr(QStringLiteral("确定")), UIAlertController::Default);
        system->present(window_.get());
        harness_.settle();
        for (const char* name : {"systemAlertTitle", "systemAlertMessage"}) {
            QQuickItem* text = harness_.find(QString::fromLatin1(name));
            ASSERT_TRUE(text) << name;
            // The property is read as its enum number: Text.Wrap is 4, while Text.WrapAnywhere
            // would read 3.
            EXPECT_EQ(text->property("wrapMode").toInt(), kWrapAtWords) << name;
        }
        // The message must really take more than one line here, or the wrap mode would have no
        // visible effect.
        EXPECT_GT(harness_.find(QStringLiteral("systemAlertMessage"))->property("lineCount").toInt(), 1);
        // The folder may not exist yet, and writing the image does not create it. The language in
        // the file name keeps the second round from overwriting the first.
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        EXPECT_TRUE(harness_.grabToFile(QStringLiteral(SCREENSHOT_DIR "/alert-english-%1.png").arg(language)));
        // Each alert is closed before the next is shown, so only one kind is on screen when its
        // texts are looked up.
        system->tapAction(0);
        harness_.settle();

        auto* confirm = new ConfirmAlertView(title, message, QStringLiteral("OK"), QStringLiteral("Cancel"));
        confirm->showAlertView(window_.get());
        harness_.settle();
        for (const char* name : {"confirmAlertTitle", "confirmAlertMessage"}) {
            QQuickItem* text = harness_.find(QString::fromLatin1(name));
            ASSERT_TRUE(text) << name;
            EXPECT_EQ(text->property("wrapMode").toInt(), kWrapAtWords) << name;
        }
        confirm->buttonEvent(ConfirmAlertView::kCancelTag);
        harness_.settle();

        toast().showToastWarn(message);
        harness_.settle();
        QQuickItem* label = harness_.find(QStringLiteral("toastLabel"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->property("wrapMode").toInt(), kWrapAtWords);
        clock_->advance(10000);  // the toast goes before the next language's screenshot
        harness_.settle();
    }
    // The preferred language is global. This puts back what the fixture's constructor had chosen.
    MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
    EXPECT_EQ(harness_.warnings(), QStringList());
}

TEST_F(AlertTest, ConfirmAlertWithoutAWindowIsNotShown) {
    // The alert can live on the stack because it is never shown, so no alert stack takes it over.
    ConfirmAlertView alert(QStringLiteral("标题"), QString(), QStringLiteral("确认"), QString());
    // The fixture creates a window but does not make it the key window, so a call without an
    // argument finds none.
    alert.showAlertView();  // no key window
    EXPECT_FALSE(alert.isShown());
    alert.buttonEvent(ConfirmAlertView::kSureTag);  // not shown: nothing happens
}

struct DismissCase {
    bool rejectsDismiss;
    UIAlertController::ActionStyle style;
    // Only a rejecting alert tapped on a button of another style stays; Cancel closes it whatever
    // the flag says.
    bool staysAfterTap;
};

TEST_F(AlertTest, RejectsDismissKeepsTheAlertForEveryButtonButCancel) {
    ASSERT_TRUE(load());
    const DismissCase cases[] = {
        {false, UIAlertController::Default, false},
        {false, UIAlertController::Cancel, false},
        {true, UIAlertController::Default, true},
        {true, UIAlertController::Destructive, true},
        {true, UIAlertController::Cancel, false},
    };
    for (const DismissCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rejectsDismiss << " " << c.style);
        int handled = 0;
        auto* alert = new UIAlertController(QStringLiteral("发现新版本"), QStringLiteral("请及时更新到最新版本"));
        // The handler is expected to run on every tap, also when the alert then refuses to close.
        alert->addAction(QStringLiteral("更新"), c.style, [&] { ++handled; });
        alert->setRejectsDismiss(c.rejectsDismiss);
        alert->present(window_.get());
        harness_.settle();
        ASSERT_TRUE(harness_.click(QStringLiteral("alertAction0")));
        EXPECT_EQ(handled, 1);
        EXPECT_EQ(alerts().count(), c.staysAfterTap ? 1 : 0);
        if (c.staysAfterTap) {
            // It can be tapped again.
            ASSERT_TRUE(harness_.click(QStringLiteral("alertAction0")));
            EXPECT_EQ(handled, 2);
            EXPECT_EQ(alerts().count(), 1);
            // This alert has not closed, so it is taken off the stack and deleted by hand;
            // otherwise the next case would start with a count of 1.
            alerts().remove(alert);
            delete alert;
            harness_.settle();
        }
    }
    EXPECT_EQ(harness_.warnings(), QStringList());
}

TEST_F(AlertTest, UpdatePromptWithCancelButtonClosesOnlyByCancel) {
    ASSERT_TRUE(load());
    QStringList taps;
    auto* alert = new UIAlertController(QStringLiteral("发现新版本"), QString());
    alert->addAction(QStringLiteral("更新"), UIAlertController::Default, [&] { taps << QStringLiteral("update"); });
    alert->addAction(QStringLiteral("取消"), UIAlertController::Cancel, [&] { taps << QStringLiteral("cancel"); });
    // The flag belongs to the whole alert and is set after the buttons were added, so it must be
    // consulted at the tap and not when a button is created.
    alert->setRejectsDismiss(true);
    alert->present(window_.get());
    harness_.settle();
    ASSERT_TRUE(harness_.click(QStringLiteral("alertAction0")));
    ASSERT_TRUE(harness_.click(QStringLiteral("alertAction0")));
    EXPECT_EQ(alerts().count(), 1);
    ASSERT_TRUE(harness_.click(QStringLiteral("alertAction1")));
    EXPECT_EQ(alerts().count(), 0);
    // The list fixes the order as well as the number: each tap on the update button ran its
    // handler once, and the cancel handler ran before the test regained control.
    EXPECT_EQ(taps, (QStringList{QStringLiteral("update"), QStringLiteral("update"), QStringLiteral("cancel")}));
}

TEST_F(AlertTest, ShortcutFormsHaveTheirTitlesButtonsAndIndexZero) {
    struct Tap {
        UIAlertController* alert;
        int action;
        int index;
    };
    QList<Tap> taps;
    const auto block = [&](UIAlertController* a, int action, int index) { taps.append({a, action, index}); };
    struct Case {
        // A function and not a finished alert, because making one also shows it. Built in advance,
        // all four would be on the stack together and the count of 0 after each case could not
        // hold.
        std::function<UIAlertController*()> make;
        QString title;
        QStringList buttons;
    };
    const Case cases[] = {
        {[&] { return UIAlertController::alertMessage(QStringLiteral("内容"), block, window_.get()); },
         QStringLiteral("友情提示"), {QStringLiteral("确定")}},
        {[&] { return UIAlertController::alert(QStringLiteral("标题"), QStringLiteral("内容"), block, window_.get()); },
         QStringLiteral("标题"), {QStringLiteral("确定")}},
        {[&] {
             return UIAlertController::alertTitle(QStringLiteral("标题"), QStringLiteral("内容"), QStringLiteral("好"),
                                                  QStringLiteral("不"), block, window_.get());
         },
         QStringLiteral("标题"), {QStringLiteral("好"), QStringLiteral("不")}},
        // Both texts empty: an alert without buttons.
        {[&] { return UIAlertController::alertTitle(QStringLiteral("标题"), QString(), QString(), QString(), block, window_.get()); },
         QStringLiteral("标题"), {}},
    };
    for (const Case& c : cases) {
        taps.clear();
        UIAlertController* alert = c.make();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->actionTitles(), c.buttons);
        if (!c.buttons.isEmpty()) {
            // The last button is tapped, so the form with two buttons reports action 1 and the
            // forms with one report action 0.
            alert->tapAction(c.buttons.size() - 1);
            ASSERT_EQ(taps.size(), 1);
            EXPECT_EQ(taps[0].alert, alert);
            EXPECT_EQ(taps[0].action, c.buttons.size() - 1);
            // The index is 0 for the second button too, so a callback can tell the buttons apart
            // only by action.
            EXPECT_EQ(taps[0].index, 0);
        } else {
            // Without buttons there is nothing to tap, so the alert has to be removed and deleted
            // here.
            alerts().remove(alert);
            delete alert;
        }
        EXPECT_EQ(alerts().count(), 0);
    }
}

// One alert shown or closed over or under another announces its own row only; the other
// alert's box stays the same item.
TEST_F(AlertTest, ShowingOrClosingOneAlertAnnouncesOnlyItsRow) {
    ASSERT_TRUE(load());
    auto* lower = UIAlertController::alertMessage(QStringLiteral("内容"), nullptr, window_.get());
    ASSERT_TRUE(lower);
    harness_.settle();
    // A QPointer turns null when its item is destroyed. A plain pointer could not tell a kept box
    // from a new one that happens to get the same address.
    const QPointer<QQuickItem> lowerBox = harness_.find(QStringLiteral("systemAlertBox"));
    ASSERT_TRUE(lowerBox);
    // Created after the first alert was shown, so that its insertion is not among the recorded
    // events.
    ModelChanges changes(&alerts());

    auto* upper = new ConfirmAlertView(QStringLiteral("标题"), QStringLiteral("内容"), QStringLiteral("确认"),
                                       QStringLiteral("取消"));
    upper->showAlertView(window_.get());
    harness_.settle();
    EXPECT_EQ(changes.take(), QStringList{QStringLiteral("inserted 1")});
    EXPECT_EQ(harness_.find(QStringLiteral("systemAlertBox")), lowerBox.data());
    const QPointer<QQuickItem> upperBox = harness_.find(QStringLiteral("confirmAlertBox"));
    ASSERT_TRUE(upperBox);

    // Closing the lower alert removes row 0 and moves the upper one from row 1 to row 0. The view
    // must keep the upper box through that change and not draw it again.
    lower->tapAction(0);
    harness_.settle();
    EXPECT_EQ(changes.take(), QStringList{QStringLiteral("removed 0")});
    EXPECT_EQ(alerts().top(), upper);
    EXPECT_FALSE(harness_.find(QStringLiteral("systemAlertBox")));
    ASSERT_TRUE(upperBox);
    EXPECT_EQ(harness_.find(QStringLiteral("confirmAlertBox")), upperBox.data());

    // An alert that goes away without closing leaves its row too, and only its row.
    auto* next = new UIAlertController(QStringLiteral("标题"), QString());
    next->present(window_.get());
    // There is no settle() before this take() or the following ones: the model announces its rows
    // during the call itself, before the view catches up.
    EXPECT_EQ(changes.take(), QStringList{QStringLiteral("inserted 1")});
    // Deleting a shown alert must take its row out of the stack, or the model would keep a pointer
    // to a dead object.
    delete next;
    EXPECT_EQ(changes.take(), QStringList{QStringLiteral("removed 1")});
    upper->buttonEvent(ConfirmAlertView::kCancelTag);
    // Row 0 and not 1, as this alert moved down when the lower one closed.
    EXPECT_EQ(changes.take(), QStringList{QStringLiteral("removed 0")});
    EXPECT_EQ(alerts().count(), 0);
    EXPECT_EQ(harness_.warnings(), QStringList());
}

// A button added to a shown alert adds its own button; the one drawn stays the same item.
TEST_F(AlertTest, AButtonAddedToAShownAlertAddsOnlyItsButton) {
    ASSERT_TRUE(load());
    auto* alert = new UIAlertController(QStringLiteral("发现新版本"), QString());
    alert->addAction(QStringLiteral("更新"), UIAlertController::Default);
    alert->present(window_.get());
    harness_.settle();
    const QPointer<QQuickItem> first = harness_.find(QStringLiteral("alertAction0"));
    ASSERT_TRUE(first);
    // A single button takes the full width of 270, the reference for the two layouts that follow.
    EXPECT_EQ(first->width(), 270);
    // This listens to the alert's own list of buttons, not to the stack of alerts, which does not
    // change here.
    ModelChanges changes(alert->actions());
    alert->addAction(QStringLiteral("取消"), UIAlertController::Cancel);
    harness_.settle();
    EXPECT_EQ(changes.take(), QStringList{QStringLiteral("inserted 1")});
    ASSERT_TRUE(first);
    EXPECT_EQ(harness_.find(QStringLiteral("alertAction0")), first.data());
    // Two buttons stand side by side.
    EXPECT_EQ(first->width(), 135);
    QQuickItem* second = harness_.find(QStringLiteral("alertAction1"));
    ASSERT_TRUE(second);
    // Scene positions are compared because they do not depend on which parent each button has. The
    // second starts where the first ends, at 135 on the same height.
    EXPECT_EQ(second->mapToScene({0, 0}), first->mapToScene({135, 0}));
    // A third one stacks them all.
    alert->addAction(QStringLiteral("稍后"), UIAlertController::Default);
    harness_.settle();
    EXPECT_EQ(changes.take(), QStringList{QStringLiteral("inserted 2")});
    QQuickItem* third = harness_.find(QStringLiteral("alertAction2"));
    ASSERT_TRUE(third);
    EXPECT_EQ(harness_.find(QStringLiteral("alertAction0")), first.data());
    // All three must widen to 270 again, including the first, which has gone from 270 to 135 and
    // back as the same item.
    for (QQuickItem* button : {first.data(), second, third}) EXPECT_EQ(button->width(), 270);
    // Stacked buttons follow each other every 44, so the third lies 88 below the first.
    EXPECT_EQ(second->mapToScene({0, 0}), first->mapToScene({0, 44}));
    EXPECT_EQ(third->mapToScene({0, 0}), first->mapToScene({0, 88}));
    EXPECT_EQ(alert->actionTitles(),
              (QStringList{QStringLiteral("更新"), QStringLiteral("取消"), QStringLiteral("稍后")}));
    // The button added while the alert was shown must also work: it is the cancel button, and its
    // tap closes the alert.
    ASSERT_TRUE(harness_.click(QStringLiteral("alertAction1")));
    EXPECT_EQ(alerts().count(), 0);
    EXPECT_EQ(harness_.warnings(), QStringList());
}

TEST_F(AlertTest, FeedbackShortcutsUseTheKeyWindow) {
    // The feedback shortcuts take no window and use the key window, so one has to be set before
    // the first call.
    UIWindow::setKeyWindow(window_.get());
    BasicToolFeedback::showAlertInfo(QStringLiteral("信息"));
    BasicToolFeedback::showAlertError(QStringLiteral("错误"));
    // Both are the warning toast, not the error toast.
    EXPECT_EQ(toast().kinds(), (QList<Toast::Kind>{Toast::Warning, Toast::Warning}));
    int hidden = 0;
    BasicToolFeedback::showUserDefintToast(QStringLiteral("已保存"), nullptr, [&] { ++hidden; });
    // Two seconds are enough for all three toasts, since the count below also includes the two
    // warnings. The callback must have run exactly once.
    clock_->advance(2000);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(toast().count(), 0);

    BasicToolFeedback::showAlert(QStringLiteral("好友请求"), QStringLiteral("对方已通过"), QStringLiteral("知道了"));
    ASSERT_EQ(alerts().count(), 1);
    // The stack can hold either kind of alert, so the cast also checks that this shortcut made the
    // platform-style one.
    auto* alert = qobject_cast<UIAlertController*>(alerts().top());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->actionCount(), 1);
    alert->tapAction(0);
    EXPECT_EQ(alerts().count(), 0);
    // The key window is global and the fixture is about to destroy this one, so the pointer must
    // not stay behind for the next test.
    UIWindow::setKeyWindow(nullptr);
}

}  // namespace
