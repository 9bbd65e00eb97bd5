// Toasts and HUDs: what is shown, for how long (on the fake clock), and how the overlay draws them.
#include "ModelChanges.h"
#include "UiTestSupport.h"
#include "support/QmlHarness.h"

#include <QPointer>
#include <QQuickItem>

#include <QCoreApplication>
#include <functional>
#include <thread>

namespace {

using Kind = Toast::Kind;

// One timed toast: how to show it, what should be listed, and when it should go. Rows without a
// block expect zero calls, so one loop can check both sorts.
struct TimedCase {
    const char* name;
    // The counter comes in as a pointer and the blocks copy that pointer, because the block runs
    // long after this call has returned. The int it points to lives in the loop body and outlasts
    // the hide.
    std::function<void(Toast&, int* blockCalls)> show;
    Kind kind;
    QString text;
    qint64 hideAfterMs;
    int blockCallsAfterHide;
};

class ToastTest : public UiTest {};

TEST_F(ToastTest, TimedToastsHideByThemselvesAfterTheirDelay) {
    const QString t = QStringLiteral("两次密码不一致");
    const TimedCase cases[] = {
        {"warning", [&](Toast& x, int*) { x.showToastWarn(t); }, Toast::Warning, t, 1000, 0},
        {"error", [&](Toast& x, int*) { x.showToastError(t); }, Toast::Error, t, 1000, 0},
        {"sms", [](Toast& x, int*) { x.showSMSSuccess(); }, Toast::Sms, QStringLiteral("短信已发送"), 1000, 0},
        {"check mark", [&](Toast& x, int*) { x.showUserDefineToast_OK(t); }, Toast::CheckMark, t, 500, 0},
        {"check mark with block", [&](Toast& x, int* n) { x.showUserDefineToast_OK(t, [n] { ++*n; }); },
         Toast::CheckMark, t, 2000, 1},
        {"sign-out warning", [&](Toast& x, int* n) { x.showLogoutWarn(t, [n] { ++*n; }); }, Toast::LogoutWarning,
         t, 1000, 1},
        // The info toast shows only the text; its title is never drawn.
        {"info text", [&](Toast& x, int*) { x.showToastInfo(t); }, Toast::Text, t, 3000, 0},
    };
    // All cases share one Toast, so each has to end with nothing shown. A toast left over from the
    // case before would make the one-element kinds() check fail here.
    for (const TimedCase& c : cases) {
        SCOPED_TRACE(c.name);
        int blockCalls = 0;
        c.show(toast(), &blockCalls);
        ASSERT_EQ(toast().kinds(), QList<Kind>{c.kind});
        EXPECT_EQ(toast().texts(), QStringList{c.text});
        // Stops one millisecond short of the delay to pin the boundary from both sides. For "check
        // mark with block", 1999 ms leaves the toast up and the block uncalled; the 2000th hides
        // it and runs the block once.
        clock_->advance(c.hideAfterMs - 1);
        EXPECT_EQ(toast().count(), 1);
        EXPECT_EQ(blockCalls, 0);
        clock_->advance(1);
        EXPECT_EQ(toast().count(), 0);
        EXPECT_EQ(blockCalls, c.blockCallsAfterHide);
        // A long further wait shows that no timer is left behind to run the block a second time.
        clock_->advance(10'000);
        EXPECT_EQ(blockCalls, c.blockCallsAfterHide);
    }
}

TEST_F(ToastTest, EmptyTextsShowNothing) {
    toast().showToastWarn(QString());
    // Qt tells a null string from an empty one, and a warning has to refuse both.
    toast().showToastWarn(QStringLiteral(""));
    toast().showToastError(QString());
    EXPECT_EQ(toast().count(), 0);
    // The sign-out still happens: the block runs at once.
    int calls = 0;
    // No toast means no delay to wait for, so the clock is not moved before the count is checked.
    toast().showLogoutWarn(QString(), [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(toast().count(), 0);
    // With neither text nor block there is nothing to do, and the call must cope with the missing
    // block.
    toast().showLogoutWarn(QString(), nullptr);
}

TEST_F(ToastTest, LoadingShowsItsDefaultTextAndStaysUntilRemoved) {
    toast().showLoadingWithContent(QString());
    toast().showLoadingWithContent(QStringLiteral(""));
    toast().showLoadingWithContent(QStringLiteral("正在上传"));
    // Loading treats null and empty differently, unlike the warnings: null gets the default text,
    // while an empty string is shown as it is. The QString() expected in the middle compares equal
    // to that empty text.
    EXPECT_EQ(toast().texts(), (QStringList{QStringLiteral("加载中"), QString(), QStringLiteral("正在上传")}));
    // An hour on the fake clock, far beyond the longest timed toast here (3000 ms), shows that
    // loading HUDs have no timer.
    clock_->advance(3'600'000);
    EXPECT_EQ(toast().count(), 3);
    EXPECT_TRUE(toast().blocking());
    for (int i = 0; i < 3; ++i) toast().removeToast();
    EXPECT_EQ(toast().count(), 0);
    EXPECT_FALSE(toast().blocking());
}

TEST_F(ToastTest, LoadingDefaultTextFollowsTheLanguage) {
    // The language is set before either toast is shown, so this checks the text picked at the call
    // and not the relabelling of a toast already up.
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    toast().showLoadingWithContent();
    toast().showSMSSuccess();
    EXPECT_EQ(toast().texts(), (QStringList{QStringLiteral("Loading"), QStringLiteral("SMS sent")}));
}

TEST_F(ToastTest, StackedWarningsEachHideOneSecondAfterTheirOwnCall) {
    toast().showToastWarn(QStringLiteral("第一"));
    clock_->advance(400);
    toast().showToastWarn(QStringLiteral("第二"));
    EXPECT_EQ(toast().texts(), (QStringList{QStringLiteral("第一"), QStringLiteral("第二")}));
    // The clock now stands at 1000 ms. The first warning, shown at 0, is due; the second, shown at
    // 400, has had only 600 ms and goes at 1400.
    clock_->advance(600);
    EXPECT_EQ(toast().texts(), QStringList{QStringLiteral("第二")});
    clock_->advance(400);
    EXPECT_EQ(toast().count(), 0);
}

// A warning shown over a loading HUD used to take the removal meant for the loading HUD, which
// then covered the window for good. The loading HUD goes first now.
TEST_F(ToastTest, RemovingAToastNeverLeavesALoadingHudCoveringTheWindow) {
    toast().showLoadingWithContent();
    toast().showToastWarn(QStringLiteral("网络错误"));
    // The warning is the newer of the two, so taking the newest would leave the loading HUD up. A
    // loading HUD is taken first wherever it stands in the list.
    toast().removeToast();
    EXPECT_EQ(toast().kinds(), QList<Kind>{Toast::Warning});
    // The warning was passed over by the removal and still hides on its own timer.
    clock_->advance(1000);
    EXPECT_EQ(toast().count(), 0);
    EXPECT_FALSE(toast().blocking());
}

TEST_F(ToastTest, RemoveToastWithoutLoadingHidesTheMostRecentHudOfTheRootView) {
    toast().removeToast();  // nothing shown: nothing happens
    toast().showToastWarn(QStringLiteral("一"));
    toast().showToastError(QStringLiteral("二"));
    toast().showToastInfo(QStringLiteral("文字"));
    toast().showGlobalHUD(true);
    // The candidates are the warning and the error. The error is the later one, so it goes,
    // although two newer toasts stand after it in the list.
    toast().removeToast();
    // The text toast and the global HUD are on the window itself, not on the root view.
    EXPECT_EQ(toast().kinds(), (QList<Kind>{Toast::Warning, Toast::Text, Toast::GlobalHud}));
}

TEST_F(ToastTest, GlobalHudComesAndGoesOnRequestOnly) {
    toast().showGlobalHUD(false);  // none shown: nothing happens
    toast().showGlobalHUD(true);
    EXPECT_TRUE(toast().blocking());
    clock_->advance(3'600'000);
    // Even as the only thing shown, the global HUD is out of reach of removeToast(); it takes
    // showGlobalHUD(false) to end it.
    toast().removeToast();
    EXPECT_EQ(toast().kinds(), QList<Kind>{Toast::GlobalHud});
    toast().showGlobalHUD(false);
    EXPECT_EQ(toast().count(), 0);
}

TEST_F(ToastTest, BlockMayShowTheNextToast) {
    // The block calls back into the same Toast while the check mark is being hidden, so hiding has
    // to tolerate a new toast being added at that moment.
    toast().showUserDefineToast_OK(QStringLiteral("已保存"), [this] { toast().showToastWarn(QStringLiteral("下一个")); });
    clock_->advance(2000);
    EXPECT_EQ(toast().texts(), QStringList{QStringLiteral("下一个")});
    // The second toast's delay counts from the moment the block showed it, at 2000 ms, so it is
    // gone at 3000.
    clock_->advance(1000);
    EXPECT_EQ(toast().count(), 0);
}

TEST_F(ToastTest, GoingAwayWithToastsShownRunsNoBlock) {
    int calls = 0;
    toast().showLogoutWarn(QStringLiteral("您的账号在其他设备登录"), [&] { ++calls; });
    // The window goes while the warning's one second is still running. Advancing well past that
    // delay would expose a timer that survived and still called the block.
    window_.reset();
    clock_->advance(5000);
    EXPECT_EQ(calls, 0);
}

// One toast coming or going while others are shown announces its own row only, never a reset.
TEST_F(ToastTest, ShowingOrHidingOneToastAnnouncesOnlyItsRow) {
    struct Step {
        const char* name;
        std::function<void()> change;
        // What the model announced during this step alone, in order, with the row number of each
        // change.
        QStringList events;
        QList<Kind> shown;
    };
    // Shown before the recorder is attached, so its own insertion is not among the events. It
    // holds row 0, which is why the first warning is expected at row 1.
    toast().showLoadingWithContent();
    ModelChanges changes(&toast());
    // The steps build on each other and cannot be reordered. The text toast lasts 3000 ms, and the
    // clock moves only 1000 + 500 ms after it appears, so it is still there in the last row.
    const Step steps[] = {
        {"a warning over the loading HUD", [this] { toast().showToastWarn(QStringLiteral("网络错误")); },
         {QStringLiteral("inserted 1")}, {Toast::Loading, Toast::Warning}},
        {"a text toast on top", [this] { toast().showToastInfo(QStringLiteral("资料已更新")); },
         {QStringLiteral("inserted 2")}, {Toast::Loading, Toast::Warning, Toast::Text}},
        {"the warning hides by itself", [this] { clock_->advance(1000); },
         {QStringLiteral("removed 1")}, {Toast::Loading, Toast::Text}},
        {"the loading HUD is removed", [this] { toast().removeToast(); },
         {QStringLiteral("removed 0")}, {Toast::Text}},
        {"the global HUD comes", [this] { toast().showGlobalHUD(true); },
         {QStringLiteral("inserted 1")}, {Toast::Text, Toast::GlobalHud}},
        {"the global HUD goes", [this] { toast().showGlobalHUD(false); },
         {QStringLiteral("removed 1")}, {Toast::Text}},
        {"a check mark comes and goes",
         [this] {
             // Showing and hiding happen within one step, so both events are expected from a
             // single take().
             toast().showUserDefineToast_OK(QStringLiteral("已保存"));
             clock_->advance(500);
         },
         {QStringLiteral("inserted 1"), QStringLiteral("removed 1")}, {Toast::Text}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(changes.take(), step.events);
        EXPECT_EQ(toast().kinds(), step.shown);
    }
}

TEST_F(ToastTest, CallsFromAnotherThreadArriveOnTheMainThread) {
    std::thread worker([this] {
        toast().showLoadingWithContent();
        toast().showToastWarn(QStringLiteral("后台线程"));
        toast().removeToast();
    });
    // Joining first means that all three calls have been made before anything is checked. The
    // count is still 0 because the calls wait in the main thread's event queue.
    worker.join();
    EXPECT_EQ(toast().count(), 0);
    // Delivers the waiting calls on this thread; without it the list would stay empty.
    QCoreApplication::processEvents();
    // In the order called: the loading HUD went, the warning stays.
    EXPECT_EQ(toast().kinds(), QList<Kind>{Toast::Warning});
}

// The overlay -----------------------------------------------------------------------------------

class ToastOverlayTest : public UiTest {
protected:
    // Gives the overlay the fixture's window as a property, so that what toast() shows is drawn in
    // the loaded scene. Tests load first and call settle() after a change, before they look for
    // items.
    QQuickItem* load() {
        return harness_.load(QStringLiteral("ToastOverlay"), {{QStringLiteral("window"), QVariant::fromValue(window_.get())}});
    }
    // As a member of the derived class it is destroyed before the base's window_, so the scene
    // goes before the window it refers to.
    testsupport::QmlHarness harness_;
};

TEST_F(ToastOverlayTest, BoxIsAtLeast124SquareAndGrowsSquareWithItsText) {
    ASSERT_TRUE(load());
    toast().showToastWarn(QStringLiteral("短"));
    harness_.settle();
    QQuickItem* box = harness_.find(QStringLiteral("toastBox"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->width(), 124);
    EXPECT_EQ(box->height(), 124);
    toast().removeToast();
    toast().showToastWarn(QStringLiteral("第一行文字\n第二行文字\n第三行文字"));
    harness_.settle();
    // Looked up again because the first box belonged to the removed toast; the old pointer must
    // not be used any more.
    box = harness_.find(QStringLiteral("toastBox"));
    ASSERT_TRUE(box);
    EXPECT_GT(box->height(), 124);
    EXPECT_EQ(box->width(), box->height());
    EXPECT_EQ(harness_.warnings(), QStringList());
}

TEST_F(ToastOverlayTest, LongTextWrapsInsideTheWindow) {
    ASSERT_TRUE(load());
    toast().showToastWarn(QString(200, QChar(0x5b57)));  // 200 × "字"
    harness_.settle();
    QQuickItem* label = harness_.find(QStringLiteral("toastLabel"));
    ASSERT_TRUE(label);
    // The 120 is both side margins together. Two hundred characters on one line would be far wider
    // than that.
    EXPECT_LE(label->width(), harness_.window().width() - 120);
    EXPECT_EQ(harness_.warnings(), QStringList());
}

TEST_F(ToastOverlayTest, LoadingHudBlocksTapsUntilRemoved) {
    ASSERT_TRUE(load());
    // The blocker exists even with nothing shown and is merely invisible, so this one pointer
    // serves for the whole test.
    QQuickItem* blocker = harness_.find(QStringLiteral("toastBlocker"));
    ASSERT_TRUE(blocker);
    EXPECT_FALSE(blocker->isVisible());
    toast().showLoadingWithContent();
    toast().showToastWarn(QStringLiteral("提示"));
    harness_.settle();
    EXPECT_TRUE(blocker->isVisible());
    toast().removeToast();
    // removeToast() took the loading HUD, and the clock takes the warning, so that no box is left
    // for the last check.
    clock_->advance(1000);
    harness_.settle();
    EXPECT_FALSE(blocker->isVisible());
    EXPECT_EQ(harness_.findAll(QStringLiteral("toastBox")).size(), 0);
}

// The box of a toast that stays is the same item while another toast comes and goes.
TEST_F(ToastOverlayTest, AToastComingOrGoingLeavesTheOtherBoxesAlone) {
    ASSERT_TRUE(load());
    toast().showLoadingWithContent(QStringLiteral("正在上传"));
    harness_.settle();
    // A QPointer turns null when its item is deleted, so the later asserts notice a box that was
    // rebuilt instead of reading a dangling pointer.
    const QPointer<QQuickItem> loadingBox = harness_.find(QStringLiteral("toastBox"));
    ASSERT_TRUE(loadingBox);
    toast().showToastWarn(QStringLiteral("网络错误"));
    harness_.settle();
    EXPECT_EQ(harness_.findAll(QStringLiteral("toastBox")).size(), 2);
    ASSERT_TRUE(loadingBox);
    EXPECT_TRUE(harness_.findAll(QStringLiteral("toastBox")).contains(loadingBox.data()));
    clock_->advance(1000);
    harness_.settle();
    ASSERT_TRUE(loadingBox);
    EXPECT_EQ(harness_.findAll(QStringLiteral("toastBox")), QList<QQuickItem*>{loadingBox.data()});
    EXPECT_EQ(harness_.warnings(), QStringList());
}

TEST_F(ToastOverlayTest, InfoToastDrawsOnlyTheText) {
    ASSERT_TRUE(load());
    toast().showToastInfo(QStringLiteral("资料已更新"));
    harness_.settle();
    EXPECT_TRUE(harness_.find(QStringLiteral("textToastBox")));
    EXPECT_FALSE(harness_.find(QStringLiteral("toastBox")));
    EXPECT_FALSE(harness_.find(QStringLiteral("toastBlocker"))->isVisible());
}

TEST_F(ToastOverlayTest, GuideShowsUntilTheEnterButtonOfTheLastPage) {
    ASSERT_TRUE(load());
    toast().showGuideView();
    harness_.settle();
    QQuickItem* guide = harness_.find(QStringLiteral("guideView"));
    ASSERT_TRUE(guide);
    EXPECT_TRUE(guide->isVisible());
    QQuickItem* pages = harness_.find(QStringLiteral("guidePages"));
    ASSERT_TRUE(pages);
    // Index 3 is the last page. The view is also scrolled to its end, so that the button is in
    // place for a real click.
    pages->setProperty("currentIndex", 3);
    QMetaObject::invokeMethod(pages, "positionViewAtEnd");
    harness_.settle();
    ASSERT_TRUE(harness_.click(QStringLiteral("guideEnterButton")));
    EXPECT_FALSE(toast().guideVisible());
    EXPECT_FALSE(guide->isVisible());
    EXPECT_EQ(harness_.warnings(), QStringList());
}

}  // namespace
