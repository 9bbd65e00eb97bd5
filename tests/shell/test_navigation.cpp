// The navigation framework: the order of the screens' life calls for push, pop, pop-to,
// replacement, tab switches and modal presentation; views that stay alive while their screen is
// on a stack (scroll position and typed text kept across push, pop and tab switches); modal
// presentation in the views; the back swipe; the navigation item in the bar; the screen context
// and its lifetime guard.
#include "ShellFixture.h"

#include "shell/app/AppWindow.h"
#include "shell/tabs/MainTabsViewController.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "support/QmlHarness.h"
#include "ui/QmlBridges.h"

#include <QDir>
#include <QMouseEvent>
#include <QPointer>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_navigation {

namespace {

using shelltest::ShellTest;

// The view of every probe, read from the source tree by its path. The tests reach into it by the
// object names probeTitle, probeList and probeField and by its edgeTaps property.
const QUrl kProbeView = QUrl::fromLocalFile(QStringLiteral(IMCLIENT_SOURCE_DIR "/tests/shell/NavigationProbeView.qml"));

// A screen that writes its life into a shared log as "<name>.<call>".
class Probe : public BaseViewController {
public:
    // The name is also the title, which is how viewOf finds a probe's view later. The log is
    // borrowed and must outlive the probe; a null log turns the notes off.
    Probe(QString name, QStringList* log) : name_(std::move(name)), log_(log) { setTitle(name_); }
    QUrl viewUrl() const override { return kProbeView; }
    void viewDidLoad() override { note(QStringLiteral("load")); }
    void viewWillAppear() override { note(QStringLiteral("willAppear")); }
    void viewDidAppear() override { note(QStringLiteral("didAppear")); }
    void viewWillDisappear() override { note(QStringLiteral("willDisappear")); }
    void viewDidDisappear() override { note(QStringLiteral("didDisappear")); }
    // No value leaves the decision to the stack, false forbids the swipe and true allows it. The
    // swipe test changes swipeRule between drags.
    std::optional<bool> gestureRecognizerShouldBegin() const override { return swipeRule; }
    void backSwipeBegan(QPointF) override { note(QStringLiteral("swipeBegan")); }
    // Called for a drag that had begun, whether it went far enough to pop the screen or the page
    // slid back.
    void backSwipeEnded(bool completed, bool) override {
        note(completed ? QStringLiteral("swipeCompleted") : QStringLiteral("swipeReturned"));
    }

    std::optional<bool> swipeRule;

private:
    void note(const QString& call) {
        if (log_) log_->append(name_ + QLatin1Char('.') + call);
    }
    QString name_;
    QStringList* log_;
};

using testsupport::NoAnimations;

// Writes where the views follow the stack ("stack") and the presented stack ("presented").
void noteChanges(NavigationController* nav, QStringList* log) {
    // The entry lands in the same log as the life calls, so its place shows at which point of a
    // transition the views are told to change. With nav as the context object the connection ends
    // together with the stack.
    QObject::connect(nav, &NavigationController::stackChanged, nav, [log] { log->append(QStringLiteral("stack")); });
    QObject::connect(nav, &NavigationController::presentedChanged, nav,
                     [log] { log->append(QStringLiteral("presented")); });
}

// Base of the tests below. Probes and signals write to one log, and take() empties it, so a
// comparison covers just what happened since the one before.
class NavigationTest : public ShellTest {
protected:
    QStringList log;
    NoAnimations still;

    // The caller hands the raw pointer to a stack, which then owns the screen and deletes it some
    // time after it has left.
    Probe* probe(const QString& name) { return new Probe(name, &log); }
    // The calls since the last take, as one text (a failure shows it readably).
    std::string take() { return calls(std::exchange(log, {})); }
    // Expected lists go through the same join, so both sides of a comparison are plain text such
    // as "A.load, A.willAppear".
    static std::string calls(const QStringList& list) { return list.join(QStringLiteral(", ")).toStdString(); }
};

// ---- the life calls ----

TEST_F(NavigationTest, StackOperationsCallTheScreensLifeInOrder) {
    // The constructor puts A on the stack but does not load it; loading waits until the stack is
    // first shown.
    NavigationController nav(probe(QStringLiteral("A")));
    noteChanges(&nav, &log);
    // Not shown: the stack changes without life calls.
    EXPECT_EQ(take(), calls(QStringList()));
    nav.setShown(true);
    EXPECT_EQ(take(), calls((QStringList{"A.load", "A.willAppear", "A.didAppear"})));

    Probe* d = nullptr;
    // The steps share one stack, so each starts where the one before ended and their order cannot
    // be changed. From bottom to top the stack goes A, AB, ABC, AB, A B C2 D, A, AE, then AEF
    // while hidden, and AE at the end.
    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList expected;
    };
    // A transition runs in a fixed order: the new screen loads if it never has, the old one is
    // told it will go, the new one that it will come, the stack signal fires, and then the two
    // "did" calls follow, old before new.
    const Step steps[] = {
        {"push B", [&] { nav.pushViewController(probe(QStringLiteral("B"))); },
         {"B.load", "A.willDisappear", "B.willAppear", "stack", "A.didDisappear", "B.didAppear"}},
        {"push C", [&] { nav.pushViewController(probe(QStringLiteral("C"))); },
         {"C.load", "B.willDisappear", "C.willAppear", "stack", "B.didDisappear", "C.didAppear"}},
        {"pop", [&] { nav.popViewControllerAnimated(true); },
         {"C.willDisappear", "B.willAppear", "stack", "C.didDisappear", "B.didAppear"}},
        {"push C2, D", [&] {
             // Two pushes in one step, so the log must hold two complete transitions one after the
             // other, with C2 fully shown before D starts.
             nav.pushViewController(probe(QStringLiteral("C2")), false);
             d = probe(QStringLiteral("D"));
             nav.pushViewController(d, false);
         },
         {"C2.load", "B.willDisappear", "C2.willAppear", "stack", "B.didDisappear", "C2.didAppear",
          "D.load", "C2.willDisappear", "D.willAppear", "stack", "C2.didDisappear", "D.didAppear"}},
        // The screens passed over are not called.
        {"pop to A", [&] { nav.popToViewController(nav.rootViewController()); },
         {"D.willDisappear", "A.willAppear", "stack", "D.didDisappear", "A.didAppear"}},
        {"replace", [&] { nav.setViewControllers({nav.rootViewController(), probe(QStringLiteral("E"))}); },
         {"E.load", "A.willDisappear", "E.willAppear", "stack", "A.didDisappear", "E.didAppear"}},
        {"hidden", [&] { nav.setShown(false); }, {"E.willDisappear", "E.didDisappear"}},
        {"push while hidden", [&] { nav.pushViewController(probe(QStringLiteral("F"))); }, {"stack"}},
        // A screen comes back on screen loaded once.
        {"pop while hidden, shown again", [&] {
             // F came and went while the stack was hidden, so it was never loaded and writes
             // nothing at all. E was loaded before, so it appears without a second load.
             nav.popViewControllerAnimated(false);
             nav.setShown(true);
         },
         {"stack", "E.willAppear", "E.didAppear"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(take(), calls(step.expected));
    }
}

TEST_F(NavigationTest, AnInnerScreenLeavesTheStackWithoutLifeCalls) {
    Probe* a = probe(QStringLiteral("A"));
    NavigationController nav(a);
    nav.setShown(true);
    Probe* b = probe(QStringLiteral("B"));
    nav.pushViewController(b, false);
    Probe* c = probe(QStringLiteral("C"));
    nav.pushViewController(c, false);
    // Connected after the pushes, and the log is emptied next, so the setup leaves no entries in
    // the comparison below.
    noteChanges(&nav, &log);
    take();

    // Taking the top away would change what is on screen and so needs life calls; that is the work
    // of a pop, and this method refuses it.
    EXPECT_FALSE(nav.removeViewController(c));  // the top stays
    EXPECT_FALSE(nav.removeViewController(nullptr));
    EXPECT_TRUE(nav.removeViewController(b));
    // B was covered already, so the views hear of the change through the signal while no screen is
    // called.
    EXPECT_EQ(take(), calls({"stack"}));
    EXPECT_EQ(nav.viewControllers(), (QList<BaseViewController*>{a, c}));
    EXPECT_FALSE(nav.removeViewController(b));  // no longer on the stack
    // With B gone from the middle, the pop leads from C straight to A.
    nav.popViewControllerAnimated(false);
    EXPECT_EQ(take(), calls({"C.willDisappear", "A.willAppear", "stack", "C.didDisappear", "A.didAppear"}));
}

TEST_F(NavigationTest, PresentingAndDismissingCallsBothStacks) {
    NavigationController nav(probe(QStringLiteral("A")));
    nav.setShown(true);
    take();
    noteChanges(&nav, &log);

    // Returns the new stack made around the given screen; the caller can drive it like any other.
    NavigationController* modal = nav.presentViewController(probe(QStringLiteral("M")));
    ASSERT_TRUE(modal);
    EXPECT_EQ(nav.presentedNavigationController(), modal);
    EXPECT_EQ(modal->presentingNavigationController(), &nav);
    EXPECT_EQ(modal->topViewController()->navigationController(), modal);
    // The same order as for a push, with "presented" in the place of "stack".
    EXPECT_EQ(take(), calls((QStringList{"M.load", "A.willDisappear", "M.willAppear", "presented", "A.didDisappear", "M.didAppear"})));

    // The presented stack is a stack of its own; the stack under it stays covered.
    noteChanges(modal, &log);
    modal->pushViewController(probe(QStringLiteral("N")));
    EXPECT_EQ(take(), calls((QStringList{"N.load", "M.willDisappear", "N.willAppear", "stack", "M.didDisappear", "N.didAppear"})));
    nav.pushViewController(probe(QStringLiteral("B")));
    // B lies under the modal stack, so it is neither loaded nor told to appear. It loads once the
    // modal is dismissed.
    EXPECT_EQ(take(), calls(QStringList{"stack"}));
    // visibleViewController() follows the presented stack to its top, so it is N and not the B
    // just pushed.
    EXPECT_EQ(nav.visibleViewController(), modal->topViewController());

    // Hiding the window's stack hides what it presents.
    nav.setShown(false);
    // Just the top of the modal stack gets the calls; B below was not on screen and so has nothing
    // to leave.
    EXPECT_EQ(take(), calls((QStringList{"N.willDisappear", "N.didDisappear"})));
    nav.setShown(true);
    EXPECT_EQ(take(), calls((QStringList{"N.willAppear", "N.didAppear"})));

    // A screen of the presented stack dismisses it; the stack goes later.
    QPointer<NavigationController> gone(modal);
    // Called on the modal's top screen, yet the whole modal stack goes, M included, and the life
    // calls run between N and B.
    modal->topViewController()->dismissViewControllerAnimated(true);
    // B was pushed while covered: it loads now.
    EXPECT_EQ(take(), calls((QStringList{"B.load", "N.willDisappear", "B.willAppear", "presented", "N.didDisappear", "B.didAppear"})));
    // The link is cleared at once, while the stack object itself lives on until the queue has run.
    EXPECT_EQ(nav.presentedNavigationController(), nullptr);
    testsupport::drainMainQueue();
    // Qt leaves deferred deletions for the event loop, and a test body never returns to one, so
    // they have to be asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gone);
    // Nothing presented: nothing to dismiss.
    nav.dismissViewControllerAnimated(false);
    // A dismiss with nothing presented is allowed and leaves the log empty.
    EXPECT_EQ(take(), calls(QStringList()));
}

TEST_F(NavigationTest, TabSwitchesMoveAppearanceBetweenTheTabsStacks) {
    MainTabsViewController tabs(nullptr, {});
    // Gives every tab a probe as its root, T0, T1 and so on. The tabs are not on screen yet, so
    // nothing loads.
    for (int i = 0; i < tabs.count(); ++i) tabs.tab(i)->setViewControllers({probe(QStringLiteral("T%1").arg(i))});
    EXPECT_EQ(take(), calls(QStringList()));
    QObject::connect(&tabs, &MainTabsViewController::selectedIndexChanged, &tabs,
                     [this] { log.append(QStringLiteral("selected")); });

    // No stack holds the tabs controller here, so the test makes its life calls itself, in the
    // order a stack would. They are passed on to the selected tab.
    tabs.viewWillAppear();
    tabs.viewDidAppear();
    EXPECT_EQ(take(), calls((QStringList{"T0.load", "T0.willAppear", "T0.didAppear"})));
    tabs.setSelectedIndex(2);
    // The same order as a push, with the "selected" signal in the middle. T2 loads now because
    // this is its first time on screen.
    EXPECT_EQ(take(), calls((QStringList{"T2.load", "T0.willDisappear", "T2.willAppear", "selected", "T0.didDisappear", "T2.didAppear"})));
    tabs.setSelectedIndex(0);
    // T0 was loaded before, so coming back adds no load.
    EXPECT_EQ(take(), calls((QStringList{"T2.willDisappear", "T0.willAppear", "selected", "T2.didDisappear", "T0.didAppear"})));
    // A push on a tab that is not shown calls nobody.
    tabs.tab(1)->pushViewController(probe(QStringLiteral("X")));
    // noteChanges was not connected to this tab's stack, so its stack signal leaves no entry
    // either.
    EXPECT_EQ(take(), calls(QStringList()));

    tabs.viewWillDisappear();
    tabs.viewDidDisappear();
    EXPECT_EQ(take(), calls((QStringList{"T0.willDisappear", "T0.didDisappear"})));
    // Off screen the selection changes without life calls; the new tab gets them when the
    // controller appears again.
    tabs.setSelectedIndex(1);
    EXPECT_EQ(take(), calls(QStringList{"selected"}));
    tabs.viewWillAppear();
    tabs.viewDidAppear();
    // X is on top of tab 1. The root T1 under it has never been on screen and stays unloaded.
    EXPECT_EQ(take(), calls((QStringList{"X.load", "X.willAppear", "X.didAppear"})));
}

TEST_F(NavigationTest, TheWindowShowsTheRootAndSwitchesIt) {
    AppDelegate& root = launch(QStringLiteral("no configuration"));
    // A QPointer, because the switch below replaces this stack and its later deletion must not
    // leave a dangling pointer.
    QPointer<NavigationController> first = root.signInNavigation();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isShown());
    {
        // Its lifetime stands for the window's: the root is shown from here to the end of the
        // block and hidden again afterwards.
        shell::RootAppearance appearance(root);
        EXPECT_TRUE(first->isShown());
        EXPECT_TRUE(first->topViewController()->isOnScreen());
        // A new root: the old one leaves the screen, the new one comes.
        root.switchToLoginViewController();
        NavigationController* second = root.signInNavigation();
        // The old stack must still exist straight after the switch, since it has just been through
        // its calls for leaving the screen.
        ASSERT_TRUE(first && second && second != first);
        EXPECT_FALSE(first->topViewController()->isOnScreen());
        EXPECT_TRUE(second->topViewController()->isOnScreen());
    }
    // The end of the block hid the root that was current by then, the second one, and not the one
    // the appearance began with.
    EXPECT_FALSE(root.signInNavigation()->topViewController()->isOnScreen());
}

// ---- the views ----

class NavigationViewTest : public NavigationTest {
protected:
    // Loads a navigation view of the stack, which is shown.
    void show(testsupport::QmlHarness& harness, NavigationController& nav) {
        // The engine is set up before the load, and the stack is shown first, so its top screen
        // has had its life calls by the time the view is built.
        shell::setupEngine(harness.engine());
        nav.setShown(true);
        ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("NavigationView"), QStringLiteral("IMClient.Shell")),
                                 {{QStringLiteral("navigation"), QVariant::fromValue(&nav)}}));
        harness.settle();
    }
    // The view of a screen: the probe view whose title label shows the screen's title.
    static QQuickItem* viewOf(testsupport::QmlHarness& harness, const QString& title) {
        // The title label is a direct child of the probe view, so its parent is the view. The
        // result is null when the screen has no view, which some tests expect.
        for (QQuickItem* label : harness.findAll(QStringLiteral("probeTitle")))
            if (label->property("text").toString() == title) return label->parentItem();
        return nullptr;
    }
    // Searches the whole tree below the view; a null view gives null.
    static QQuickItem* child(QQuickItem* view, const char* name) {
        return view ? view->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    }
    static void scrollAndType(QQuickItem* view, double y, const QString& text) {
        ASSERT_TRUE(view);
        // Sets the scroll position directly, without a flick, so the exact number can be compared
        // later.
        child(view, "probeList")->setProperty("contentY", y);
        child(view, "probeField")->setProperty("text", text);
    }
    static void expectKept(QQuickItem* view, double y, const QString& text) {
        ASSERT_TRUE(view);
        // The state has to be kept and the view has to be in sight again; a kept but hidden view
        // fails here.
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(child(view, "probeList")->property("contentY").toDouble(), y);
        EXPECT_EQ(child(view, "probeField")->property("text").toString(), text);
    }
    static QString text(testsupport::QmlHarness& harness, const QString& name) {
        QQuickItem* item = harness.find(name);
        // A missing item reads as an empty text, so a comparison with a title fails instead of
        // crashing.
        return item ? item->property("text").toString() : QString();
    }
    void mouse(testsupport::QmlHarness& harness, QEvent::Type type, QPointF p) {
        // Follows Qt's rules for mouse events: a release no longer lists its own button among the
        // pressed ones, and a move names no button as its cause but lists those held down.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, p, p, harness.window().mapToGlobal(p), button, buttons, Qt::NoModifier);
        // Drag handlers take only events that move on in time.
        event.setTimestamp(timestamp += 16);
        QCoreApplication::sendEvent(&harness.window(), &event);
        harness.settle();
    }
    // Grows by 16 with every event and is kept across calls, so a second drag in the same test is
    // also later than the first.
    ulong timestamp = 1000;
    // A drag from the left edge at height y to x.
    void swipe(testsupport::QmlHarness& harness, double toX, double y = 300) {
        mouse(harness, QEvent::MouseButtonPress, QPointF(5, y));
        // Ten even steps from x = 5. For toX = 300 the moves go to 34.5, 64, 93.5 and so on up to
        // 300, so the handlers see a drag and not one jump.
        for (int step = 1; step <= 10; ++step) mouse(harness, QEvent::MouseMove, QPointF(5 + (toX - 5) * step / 10, y));
        mouse(harness, QEvent::MouseButtonRelease, QPointF(toX, y));
    }
};

TEST_F(NavigationViewTest, APushedThenPoppedScreenFindsItsViewAsItWasLeft) {
    NavigationController nav(probe(QStringLiteral("Root")));
    testsupport::QmlHarness harness;
    show(harness, nav);
    // A QPointer turns null when the view is destroyed, so the check after the push can tell a
    // hidden view from one that is gone.
    QPointer<QQuickItem> rootView = viewOf(harness, QStringLiteral("Root"));
    scrollAndType(rootView, 500, QStringLiteral("half a message"));

    nav.pushViewController(probe(QStringLiteral("Second")));
    harness.settle();
    EXPECT_EQ(text(harness, QStringLiteral("navigationTitle")), QStringLiteral("Second"));
    QPointer<QQuickItem> second = viewOf(harness, QStringLiteral("Second"));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isVisible());
    // The view under it lives on, out of sight.
    ASSERT_TRUE(rootView);
    EXPECT_FALSE(rootView->isVisible());
    scrollAndType(second, 120, QStringLiteral("second"));

    ASSERT_TRUE(harness.click(QStringLiteral("navigationBack")));
    harness.settle();
    EXPECT_EQ(nav.depth(), 1);
    // It has to be the same object. A view built anew would have the right title but not the
    // scroll position and the text.
    EXPECT_EQ(viewOf(harness, QStringLiteral("Root")), rootView.data());
    expectKept(rootView, 500, QStringLiteral("half a message"));
    EXPECT_EQ(text(harness, QStringLiteral("navigationTitle")), QStringLiteral("Root"));
    // The popped screen's view goes, then the screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A second round, for deletions that were queued while the first one ran.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(NavigationViewTest, PopToAndReplaceKeepTheViewsOfTheScreensThatStay) {
    Probe* root = probe(QStringLiteral("Root"));
    Probe* b = probe(QStringLiteral("B"));
    NavigationController nav(root);
    // The stack is filled before it is shown and before any view exists, so the view has to build
    // all four screens when it loads.
    nav.pushViewController(b);
    nav.pushViewController(probe(QStringLiteral("C")));
    nav.pushViewController(probe(QStringLiteral("D")));
    testsupport::QmlHarness harness;
    show(harness, nav);
    QQuickItem* stack = harness.find(QStringLiteral("screenStack"));
    ASSERT_TRUE(stack);
    // Covered screens have views too, which is why Root and B can be scrolled below while D is on
    // top.
    EXPECT_EQ(stack->property("depth").toInt(), 4);
    QPointer<QQuickItem> rootView = viewOf(harness, QStringLiteral("Root"));
    QPointer<QQuickItem> bView = viewOf(harness, QStringLiteral("B"));
    scrollAndType(rootView, 300, QStringLiteral("root"));
    scrollAndType(bView, 200, QStringLiteral("b"));

    // Index 2 counts from the bottom: Root, B, C, D.
    QPointer<BaseViewController> c = nav.viewControllers().at(2);
    const QList<BaseViewController*> popped = nav.popToViewController(b);
    ASSERT_EQ(popped.size(), 2);
    // The popped screens come back from the top down, so D is at 0 and C at 1.
    EXPECT_EQ(popped.at(1), c.data());
    harness.settle();
    EXPECT_EQ(stack->property("depth").toInt(), 2);
    EXPECT_EQ(viewOf(harness, QStringLiteral("B")), bView.data());
    expectKept(bView, 200, QStringLiteral("b"));
    // B is the top already, so there is nothing to pop and the list is empty.
    EXPECT_TRUE(nav.popToViewController(b).isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The returned list holds plain pointers and keeps nobody alive: C is deleted although popped
    // still names it.
    EXPECT_FALSE(c);

    // The root stays, B leaves, E comes on top.
    QPointer<BaseViewController> leaving(b);
    // Root appears in both the old and the new list, so it keeps its object and its view. E counts
    // as a pushed screen although it came in by replacement.
    nav.setViewControllers({root, probe(QStringLiteral("E"))});
    harness.settle();
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_TRUE(nav.topViewController()->hidesBottomBarWhenPushed());
    EXPECT_EQ(stack->property("depth").toInt(), 2);
    EXPECT_EQ(text(harness, QStringLiteral("navigationTitle")), QStringLiteral("E"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(leaving);
    nav.popViewControllerAnimated(false);
    harness.settle();
    // Root's view was covered during the pop-to and the replacement and must come out of both
    // unchanged.
    EXPECT_EQ(viewOf(harness, QStringLiteral("Root")), rootView.data());
    expectKept(rootView, 300, QStringLiteral("root"));

    // A whole new stack.
    nav.setViewControllers({probe(QStringLiteral("New"))});
    harness.settle();
    EXPECT_EQ(stack->property("depth").toInt(), 1);
    EXPECT_EQ(text(harness, QStringLiteral("navigationTitle")), QStringLiteral("New"));
    // The back button has nothing to return to when the stack holds one screen.
    EXPECT_FALSE(harness.find(QStringLiteral("navigationBack"))->isVisible());
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(NavigationViewTest, TabsKeepTheirViewsAcrossSwitches) {
    MainTabsViewController tabs(nullptr, {});
    tabs.tab(0)->setViewControllers({probe(QStringLiteral("Messages"))});
    tabs.tab(2)->setViewControllers({probe(QStringLiteral("Discover"))});
    // Declared after the controller, so it is destroyed first and the views go before the
    // controller they are bound to.
    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    // The harness shows the view but does not call the controller, so the test brings it on screen
    // here and takes it off again at the end.
    tabs.viewWillAppear();
    tabs.viewDidAppear();
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("MainTabsView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("controller"), QVariant::fromValue(&tabs)}}));
    harness.settle();
    QPointer<QQuickItem> messages = viewOf(harness, QStringLiteral("Messages"));
    scrollAndType(messages, 700, QStringLiteral("draft"));
    // A tab's stack view is made when the tab is first shown.
    EXPECT_EQ(viewOf(harness, QStringLiteral("Discover")), nullptr);

    ASSERT_TRUE(harness.click(QStringLiteral("tab2")));
    harness.settle();
    // Found now, though it was null before the click: the tab's view was made by being shown.
    QPointer<QQuickItem> discover = viewOf(harness, QStringLiteral("Discover"));
    ASSERT_TRUE(discover);
    EXPECT_TRUE(discover->isVisible());
    // Switching away hides the first tab's view and must not destroy it.
    ASSERT_TRUE(messages);
    EXPECT_FALSE(messages->isVisible());
    scrollAndType(discover, 50, QStringLiteral("query"));
    // A push on the shown tab hides the tab bar; the pushed screen is there on return too.
    tabs.tab(2)->pushViewController(probe(QStringLiteral("Page")));
    harness.settle();
    EXPECT_FALSE(harness.find(QStringLiteral("tabBar"))->isVisible());
    tabs.setSelectedIndex(0);
    harness.settle();
    EXPECT_EQ(viewOf(harness, QStringLiteral("Messages")), messages.data());
    expectKept(messages, 700, QStringLiteral("draft"));
    EXPECT_EQ(text(harness, QStringLiteral("navigationTitle")), QStringLiteral("Messages"));
    tabs.setSelectedIndex(2);
    harness.settle();
    EXPECT_EQ(text(harness, QStringLiteral("navigationTitle")), QStringLiteral("Page"));
    ASSERT_TRUE(harness.click(QStringLiteral("navigationBack")));
    harness.settle();
    EXPECT_EQ(viewOf(harness, QStringLiteral("Discover")), discover.data());
    expectKept(discover, 50, QStringLiteral("query"));
    // The pop brought tab 2 back to its root, so the tab bar returns.
    EXPECT_TRUE(harness.find(QStringLiteral("tabBar"))->isVisible());
    EXPECT_EQ(harness.warnings(), QStringList());
    tabs.viewWillDisappear();
    tabs.viewDidDisappear();
}

TEST_F(NavigationViewTest, AModalScreenPresentsOverTheWindowAndDismisses) {
    NavigationController nav(probe(QStringLiteral("Root")));
    testsupport::QmlHarness harness;
    show(harness, nav);
    QPointer<QQuickItem> rootView = viewOf(harness, QStringLiteral("Root"));
    scrollAndType(rootView, 400, QStringLiteral("kept"));
    take();

    Probe* modalRoot = probe(QStringLiteral("Modal"));
    // Called on the screen, which passes it on to its stack; the result is the new modal stack, as
    // when the stack is asked directly.
    NavigationController* modal = nav.rootViewController()->presentViewController(modalRoot);
    harness.settle();
    // No "presented" entry here, because noteChanges was not connected in this test.
    EXPECT_EQ(take(), calls((QStringList{"Modal.load", "Root.willDisappear", "Modal.willAppear", "Root.didDisappear", "Modal.didAppear"})));
    QPointer<QQuickItem> modalView = viewOf(harness, QStringLiteral("Modal"));
    ASSERT_TRUE(modalView);
    EXPECT_TRUE(modalView->isVisible());
    EXPECT_EQ(text(harness, QStringLiteral("navigationTitle")), QStringLiteral("Modal"));
    // Over the whole window, with its own bar: its root has no back button.
    const QRectF area = modalView->mapRectToScene(QRectF(0, 0, modalView->width(), modalView->height()));
    // The harness window is 375 by 667. The modal's own bar takes the top 64, which leaves 603 for
    // the screen, with no room given to anything of the stack below.
    EXPECT_EQ(area, QRectF(0, 64, 375, 667 - 64));
    EXPECT_FALSE(harness.find(QStringLiteral("navigationBack"))->isVisible());

    // Its own stack: a push and the back button stay inside it.
    modal->pushViewController(probe(QStringLiteral("Inside")));
    harness.settle();
    EXPECT_EQ(text(harness, QStringLiteral("navigationTitle")), QStringLiteral("Inside"));
    ASSERT_TRUE(harness.click(QStringLiteral("navigationBack")));
    harness.settle();
    EXPECT_EQ(modal->depth(), 1);
    // The click on the back button must have reached the modal's bar and not the one it covers;
    // the lower stack is as deep as before.
    EXPECT_EQ(nav.depth(), 1);
    take();

    modalRoot->dismissViewControllerAnimated(true);
    harness.settle();
    // Root was loaded at the start, so it comes back with the appear calls and no load.
    EXPECT_EQ(take(), calls((QStringList{"Modal.willDisappear", "Root.willAppear", "Modal.didDisappear", "Root.didAppear"})));
    EXPECT_EQ(nav.presentedNavigationController(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    harness.settle();
    EXPECT_FALSE(modalView);
    EXPECT_EQ(text(harness, QStringLiteral("navigationTitle")), QStringLiteral("Root"));
    // The window's own view was covered the whole time and is the same object with the same
    // contents.
    EXPECT_EQ(viewOf(harness, QStringLiteral("Root")), rootView.data());
    expectKept(rootView, 400, QStringLiteral("kept"));
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(NavigationViewTest, TheBackSwipePopsAPushedScreen) {
    NavigationController nav(probe(QStringLiteral("Root")));
    testsupport::QmlHarness harness;
    show(harness, nav);
    // On the root the edge does nothing.
    swipe(harness, 300);
    EXPECT_EQ(nav.depth(), 1);
    // The log holds the calls from show() and no swipeBegan: on the root the drag is not even
    // started.
    EXPECT_EQ(take(), calls((QStringList{"Root.load", "Root.willAppear", "Root.didAppear"})));

    auto* pushed = probe(QStringLiteral("Pushed"));
    nav.pushViewController(pushed);
    harness.settle();
    QQuickItem* view = viewOf(harness, QStringLiteral("Pushed"));
    // Two levels above the probe view is the page that follows the finger; its x tells whether it
    // came back to rest.
    QQuickItem* page = view->parentItem()->parentItem();
    take();
    // A tap on the edge still reaches the screen's view.
    mouse(harness, QEvent::MouseButtonPress, QPointF(5, 64 + 230));
    mouse(harness, QEvent::MouseButtonRelease, QPointF(5, 64 + 230));
    EXPECT_EQ(view->property("edgeTaps").toInt(), 1);
    EXPECT_EQ(nav.depth(), 2);
    // A drag with its rule, the depth it must leave behind and the life calls it must cause.
    struct Case {
        const char* what;
        std::optional<bool> rule;
        double toX;
        int depth;
        QStringList calls;
    };
    // The window is 375 wide, so half is 187.5: a drag to 150 slides back and one to 300 pops. The
    // popping case has to be last, because the screen and its view are used by the other two.
    const Case cases[] = {
        {"short of half the width", std::nullopt, 150, 2, {"Pushed.swipeBegan", "Pushed.swipeReturned"}},
        {"the screen's rule says no", false, 300, 2, {}},
        {"past half the width", true, 300, 1,
         {"Pushed.swipeBegan", "Pushed.swipeCompleted", "Pushed.willDisappear", "Root.willAppear", "Pushed.didDisappear",
          "Root.didAppear"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pushed->swipeRule = c.rule;
        swipe(harness, c.toX);
        EXPECT_EQ(nav.depth(), c.depth);
        EXPECT_EQ(take(), calls(c.calls));
        // The page is looked at only while the screen is still on the stack; after the pop it may
        // be gone.
        if (c.depth == 2) {
            EXPECT_EQ(page->x(), 0);
        }
    }
    EXPECT_EQ(text(harness, QStringLiteral("navigationTitle")), QStringLiteral("Root"));
    EXPECT_TRUE(viewOf(harness, QStringLiteral("Root"))->isVisible());
    // The page that was uncovered must end at the left edge too, and not at some shifted place
    // from the transition.
    EXPECT_EQ(viewOf(harness, QStringLiteral("Root"))->parentItem()->parentItem()->x(), 0);
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(NavigationViewTest, TheBarShowsTheTopScreensNavigationItem) {
    Probe* root = probe(QStringLiteral("Root"));
    int adds = 0, edits = 0;
    // The returned item is kept to disable the button later. The item can be added before the
    // screen is on a stack or has a view.
    BarButtonItem* add = root->navigationItem()->addRightItem(QStringLiteral("addItem"), QStringLiteral("+"), [&] { ++adds; });
    root->navigationItem()->addRightItem(QStringLiteral("editItem"), QStringLiteral("取消"), [&] { ++edits; });
    NavigationController nav(root);
    testsupport::QmlHarness harness;
    show(harness, nav);
    harness.grab();

    // The first right item is outermost.
    QQuickItem* addButton = harness.find(QStringLiteral("addItem"));
    QQuickItem* editButton = harness.find(QStringLiteral("editItem"));
    ASSERT_TRUE(addButton && editButton);
    // The outermost button ends 6 short of the window's right edge, at x = 369.
    EXPECT_EQ(addButton->mapToScene(QPointF(addButton->width(), 0)).x(), 375 - 6);
    EXPECT_LT(editButton->mapToScene(QPointF()).x(), addButton->mapToScene(QPointF()).x());
    ASSERT_TRUE(harness.click(QStringLiteral("addItem")));
    ASSERT_TRUE(harness.click(QStringLiteral("editItem")));
    EXPECT_EQ(adds, 1);
    EXPECT_EQ(edits, 1);
    add->setEnabled(false);
    // The click itself still succeeds, because the button is there to be hit; the unchanged count
    // shows that the action did not run.
    ASSERT_TRUE(harness.click(QStringLiteral("addItem")));
    EXPECT_EQ(adds, 1);
    // A text key is looked up in the language in force.
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    // Setting the language does not reach the open views in this test, so the test sends the
    // signal that makes them look up their texts again.
    emit LanguageNotifier::instance()->languageChanged();
    harness.settle();
    // The title given above is itself the key, and in English it reads "Cancel". The label is
    // found as the button's first child item.
    EXPECT_EQ(editButton->findChild<QQuickItem*>()->property("text").toString(), QStringLiteral("Cancel"));
    // The language is shared by the whole program, so it is put back before other checks and tests
    // run.
    MLXLanguageManager::resetSystemLanguage();
    emit LanguageNotifier::instance()->languageChanged();

    // A pushed screen: the back button, then its left items; no right items of the root.
    Probe* pushed = probe(QStringLiteral("Pushed"));
    int closes = 0;
    pushed->navigationItem()->addLeftItem(QStringLiteral("closeItem"), QStringLiteral("×"), [&] { ++closes; });
    nav.pushViewController(pushed);
    // A frame lays the bar's rows out.
    harness.grab();
    // The bar belongs to the top screen, so the root's button is not in the scene while another
    // screen covers it.
    EXPECT_FALSE(harness.find(QStringLiteral("addItem")));
    QQuickItem* back = harness.find(QStringLiteral("navigationBack"));
    QQuickItem* close = harness.find(QStringLiteral("closeItem"));
    ASSERT_TRUE(back && close);
    EXPECT_TRUE(back->isVisible());
    // The left item begins exactly where the back button ends, with no gap.
    EXPECT_EQ(close->mapToScene(QPointF()).x(), back->mapToScene(QPointF(back->width(), 0)).x());
    ASSERT_TRUE(harness.click(QStringLiteral("closeItem")));
    EXPECT_EQ(closes, 1);
    // Takes effect while the screen is shown; the bar follows the change without a new push.
    pushed->navigationItem()->setHidesBackButton(true);
    harness.settle();
    EXPECT_FALSE(back->isVisible());

    // A title view in place of the title, with the screen as its controller.
    pushed->navigationItem()->setTitleView(kProbeView);
    harness.settle();
    EXPECT_FALSE(harness.find(QStringLiteral("navigationTitle"))->isVisible());
    QQuickItem* titleView = harness.find(QStringLiteral("navigationTitleView"));
    ASSERT_TRUE(titleView);
    // The probe view serves as the title view here. Its label shows "Pushed", which it can only
    // take from the screen it was given as controller.
    ASSERT_TRUE(child(titleView, "probeTitle"));
    EXPECT_EQ(child(titleView, "probeTitle")->property("text").toString(), QStringLiteral("Pushed"));

    // A screen that hides the bar: the screens' area grows by the bar.
    pushed->navigationItem()->setBarHidden(true);
    harness.settle();
    EXPECT_FALSE(harness.find(QStringLiteral("navigationBar"))->isVisible());
    // The screens move up from 64 to 0 and use the bar's space.
    EXPECT_EQ(harness.find(QStringLiteral("screenStack"))->y(), 0);
    nav.popViewControllerAnimated(false);
    harness.settle();
    // Hiding the bar was the wish of the popped screen alone, so the root gets its bar and the
    // offset of 64 back.
    EXPECT_TRUE(harness.find(QStringLiteral("navigationBar"))->isVisible());
    EXPECT_EQ(harness.find(QStringLiteral("screenStack"))->y(), 64);
    EXPECT_EQ(harness.warnings(), QStringList());
}

// The main tabs and a screen pushed on the first tab, as a person sees them, in Chinese and in
// English: <build folder>/screenshots/navigation-tabs-<language>.png and
// navigation-pushed-<language>.png.
TEST_F(NavigationViewTest, ScreenshotsOfTheTabsAndAPushedScreen) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        SCOPED_TRACE(language.toStdString());
        MLXLanguageManager::setUserLanguage(language);
        // Sent before the controller and its views are built, so both are made in the language of
        // this round.
        emit LanguageNotifier::instance()->languageChanged();
        // Built anew in each round, so the second language starts at the first tab with no pushed
        // screen left over.
        MainTabsViewController tabs(nullptr, {});
        tabs.viewWillAppear();
        tabs.viewDidAppear();
        testsupport::QmlHarness harness;
        shell::setupEngine(harness.engine());
        ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("MainTabsView"), QStringLiteral("IMClient.Shell")),
                                 {{QStringLiteral("controller"), QVariant::fromValue(&tabs)}}));
        harness.settle();
        EXPECT_TRUE(harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/navigation-tabs-%1.png").arg(language)));

        auto* pushed = new PlaceholderViewController(QStringLiteral("UserViewController"));
        pushed->navigationItem()->addRightItem(QStringLiteral("doneItem"), QStringLiteral("确定"), [] {});
        // From here the tab's stack owns the screen.
        tabs.tab(0)->pushViewController(pushed);
        harness.settle();
        EXPECT_FALSE(harness.find(QStringLiteral("tabBar"))->isVisible());
        EXPECT_TRUE(harness.find(QStringLiteral("navigationBack"))->isVisible());
        EXPECT_TRUE(harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/navigation-pushed-%1.png").arg(language)));
        EXPECT_EQ(harness.warnings(), QStringList());
        // Ends the appearance begun above before the controller is destroyed at the end of the
        // round.
        tabs.viewWillDisappear();
        tabs.viewDidDisappear();
    }
    MLXLanguageManager::resetSystemLanguage();
    emit LanguageNotifier::instance()->languageChanged();
}

// ---- the screen context ----

TEST_F(NavigationTest, TheContextReachesTheStacksEnvironmentAndGuardsCallbacks) {
    UIWindow window(clock);
    // Holds the loader's callback until the test runs it, so the test decides whether a picture
    // arrives before or after the screen's end. It is declared before the stack because the loader
    // refers to it.
    std::function<void(const QImage&)> pendingImage;
    QStringList asked;
    ScreenEnvironment env;
    env.window = &window;
    env.timers = clock;
    // Stands in for the real loader: it notes the address and answers nothing by itself.
    env.loadImage = [&](const QString& url, std::function<void(const QImage&)> done) {
        asked << url;
        pendingImage = std::move(done);
    };
    NavigationController nav(probe(QStringLiteral("Root")));
    nav.setEnvironment(env);
    auto* screen = probe(QStringLiteral("Pushed"));
    // Off a stack: the application's.
    EXPECT_EQ(screen->context().navigation(), nullptr);
    EXPECT_EQ(screen->context().window(), UIWindow::keyWindow());
    EXPECT_EQ(screen->context().timers(), TimerFactory::defaultFactory());
    // From here the context is taken from the stack. The same screen answered with the
    // application's values a moment ago, so they are looked up at each call and not fixed when the
    // screen is made.
    nav.pushViewController(screen);
    EXPECT_EQ(screen->context().navigation(), &nav);
    EXPECT_EQ(screen->context().window(), &window);
    EXPECT_EQ(screen->context().toast(), window.toast());
    EXPECT_EQ(screen->context().alerts(), window.alerts());
    EXPECT_EQ(screen->context().timers(), clock);
    // Goes through the context to the test's own window, where the text can be read back.
    screen->context().toast()->showToastWarn(QStringLiteral("warn"));
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("warn")});

    // A presented stack takes the environment of the stack that presents it.
    NavigationController* modal = nav.presentViewController(probe(QStringLiteral("Modal")));
    // No environment was set on the modal stack, so the window can only come from the stack that
    // presents it.
    EXPECT_EQ(modal->topViewController()->context().window(), &window);
    nav.dismissViewControllerAnimated(false);

    // The avatar viewer warns on the screen's window.
    BaseViewController::showUserAvatarBigImage(QString(), QStringLiteral("https://img.test/a.png"), nullptr,
                                               screen->context().window());
    // The empty first argument makes the call invalid. The warning is the second text on this
    // window, after "warn"; value(1) would be an empty text if it were missing.
    EXPECT_EQ(window.toast()->texts().value(1), QStringLiteral("无效的参数，无法查看头像！"));

    // Pictures arrive only while the screen lives.
    int shown = 0;
    screen->context().loadImage(QStringLiteral("https://img.test/a.png"), [&](const QImage&) { ++shown; });
    EXPECT_EQ(asked, QStringList{QStringLiteral("https://img.test/a.png")});
    // The screen is alive, so the callback runs, even with an empty image.
    pendingImage(QImage());
    EXPECT_EQ(shown, 1);
    // Replaces the stored callback. This one is left waiting on purpose until the screen is gone.
    screen->context().loadImage(QStringLiteral("https://img.test/b.png"), [&](const QImage&) { ++shown; });
    auto later = screen->whileAlive([&](int n) { shown += n; });
    later(10);
    // 1 from the first picture and 10 from the direct call; the second picture has not arrived.
    EXPECT_EQ(shown, 11);
    nav.popViewControllerAnimated(false);
    // The pop alone does not end the screen's life. The deletion has to run before the checks
    // below mean anything.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pendingImage(QImage());
    // Both callbacks outlive the screen and can still be called, but they no longer pass the call
    // on, so the count stays at 11.
    later(10);
    EXPECT_EQ(shown, 11);
}

}  // namespace

}  // namespace test_navigation
