// The stack's operations for flows that end several screens back: popping a number of places
// (never past the root), popping to the first screen of a kind, and replacing the top screen.
#include "shell/navigation/NavigationController.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

namespace {

// Q_OBJECT gives Named and Marked separate meta-objects, which is what lets qobject_cast tell them
// apart. Because they are declared in a .cpp, the .moc include at the end of the file has to stay.
class Named : public BaseViewController {
    Q_OBJECT
public:
    explicit Named(QString name) { setTitle(std::move(name)); }
};

// Another kind of screen, found by its class.
class Marked : public BaseViewController {
    Q_OBJECT
public:
    explicit Marked(QString name) { setTitle(std::move(name)); }
};

// Lists the stack from the root up, so the last title is the top screen.
QStringList titles(const NavigationController& nav) {
    QStringList out;
    for (const BaseViewController* s : nav.viewControllers()) out << s->title();
    return out;
}

// Keeps the order of the list it is given. For popped screens that is top first, the reverse of
// the stack order above.
QStringList titles(const QList<BaseViewController*>& screens) {
    QStringList out;
    for (const BaseViewController* s : screens) out << s->title();
    return out;
}

// A shown stack Root, A, B, C with Marked at A when asked.
struct Stack {
    // The root goes in through the constructor, and the stack is marked shown before the pushes,
    // so the tests can ask screens for isOnScreen().
    explicit Stack(bool markA = false) : nav(new Named(QStringLiteral("Root"))) {
        nav.setShown(true);
        // Marked* and Named* have no common type of their own, so one branch is cast to the base
        // for the conditional to compile.
        a = markA ? static_cast<BaseViewController*>(new Marked(QStringLiteral("A"))) : new Named(QStringLiteral("A"));
        nav.pushViewController(a);
        nav.pushViewController(new Named(QStringLiteral("B")));
        nav.pushViewController(new Named(QStringLiteral("C")));
    }
    NavigationController nav;
    BaseViewController* a = nullptr;
};

TEST(NavigationPopBack, PopsPlacesBelowAScreenNeverPastTheRoot) {
    struct Case {
        const char* what;
        // Counted down from the screen in `from`, not from the top; whatever lies above that
        // screen goes too. With B at index 2, two places back lands on index 0, so C, B and A all
        // pop.
        int places;
        const char* from;  // null: the top
        QStringList stackAfter;
        QStringList popped;
    };
    const Case cases[] = {
        {"one back from the top", 1, nullptr, {"Root", "A", "B"}, {"C"}},
        {"two back from the top", 2, nullptr, {"Root", "A"}, {"C", "B"}},
        {"three back reaches the root", 3, nullptr, {"Root"}, {"C", "B", "A"}},
        {"ten back stops at the root", 10, nullptr, {"Root"}, {"C", "B", "A"}},
        {"two back from B", 2, "B", {"Root"}, {"C", "B", "A"}},
        {"one back from A", 1, "A", {"Root"}, {"C", "B", "A"}},
        {"nothing for zero places", 0, nullptr, {"Root", "A", "B", "C"}, {}},
        {"nothing for negative places", -2, nullptr, {"Root", "A", "B", "C"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Popping alters the stack, so each case builds its own.
        Stack s;
        // Screens are new in each case, so the table names the start by title and the pointer is
        // looked up here. It stays null when the case starts from the top.
        BaseViewController* from = nullptr;
        if (c.from)
            for (BaseViewController* screen : s.nav.viewControllers())
                if (screen->title() == QLatin1String(c.from)) from = screen;
        // The popped screens must outlive the call, since their titles are read from the returned
        // pointers.
        const QList<BaseViewController*> popped = s.nav.popBack(c.places, from, false);
        EXPECT_EQ(titles(popped), c.popped);
        EXPECT_EQ(titles(s.nav), c.stackAfter);
        // Also holds for the zero and negative cases, where C stays on top.
        EXPECT_TRUE(s.nav.topViewController()->isOnScreen());
    }
}

TEST(NavigationPopBack, NothingPopsFromAScreenNotOnTheStackOrAStackOfOne) {
    Stack s;
    // Never pushed, so it stays owned by this scope. Were an unknown screen treated like null, C
    // would pop and the depth would be 3.
    Named stranger(QStringLiteral("X"));
    EXPECT_TRUE(s.nav.popBack(1, &stranger).isEmpty());
    EXPECT_EQ(s.nav.depth(), 4);

    NavigationController single(new Named(QStringLiteral("Root")));
    EXPECT_TRUE(single.popBack(2).isEmpty());
    EXPECT_EQ(single.depth(), 1);
}

TEST(NavigationPopBack, PopsToTheFirstScreenOfAKind) {
    Stack s(true);
    EXPECT_EQ(s.nav.firstViewControllerOf<Marked>(), s.a);
    EXPECT_EQ(s.nav.firstViewController([](const BaseViewController* v) { return v->title() == QLatin1String("B"); })
                  ->title(),
              QStringLiteral("B"));
    // The predicate's pointer result converts to bool. The match itself stays: A becomes the top
    // and only C and B above it are returned.
    const QList<BaseViewController*> popped =
        s.nav.popToFirstViewController([](const BaseViewController* v) { return qobject_cast<const Marked*>(v); });
    EXPECT_EQ(titles(popped), (QStringList{"C", "B"}));
    EXPECT_EQ(s.nav.topViewController(), s.a);
    EXPECT_TRUE(s.a->isOnScreen());

    // None of the kind: nothing moves.
    Stack plain;
    EXPECT_EQ(plain.nav.firstViewControllerOf<Marked>(), nullptr);
    EXPECT_TRUE(plain.nav.popToFirstViewController([](const BaseViewController*) { return false; }).isEmpty());
    EXPECT_EQ(plain.nav.depth(), 4);
}

TEST(NavigationPopBack, ReplacesTheTopScreenInOneStep) {
    Stack s;
    // QPointer turns null when its object is destroyed, so it can watch C without owning it.
    QPointer<BaseViewController> leaving = s.nav.topViewController();
    int changes = 0;
    // Connected after Stack has done its pushes, so only the replacement is counted. A pop
    // followed by a push, each announced, would give 2.
    QObject::connect(&s.nav, &NavigationController::stackChanged, &s.nav, [&] { ++changes; });
    auto* d = new Named(QStringLiteral("D"));
    s.nav.replaceTopViewController(d, false);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(titles(s.nav), (QStringList{"Root", "A", "B", "D"}));
    EXPECT_TRUE(d->isOnScreen());
    EXPECT_TRUE(d->hidesBottomBarWhenPushed());
    // No event loop runs in the test, so deferred deletions are delivered by hand before checking
    // that C is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(leaving);

    // A screen already on the stack, or none, changes nothing.
    s.nav.replaceTopViewController(s.a, false);
    s.nav.replaceTopViewController(nullptr, false);
    EXPECT_EQ(titles(s.nav), (QStringList{"Root", "A", "B", "D"}));

    // On a stack of one the root is replaced and keeps the tab bar.
    NavigationController single(new Named(QStringLiteral("Root")));
    auto* root = new Named(QStringLiteral("New root"));
    single.replaceTopViewController(root, false);
    EXPECT_EQ(titles(single), QStringList{QStringLiteral("New root")});
    // Unlike D above, which sits over a root, this screen is the root itself, so the flag must
    // stay off.
    EXPECT_FALSE(root->hidesBottomBarWhenPushed());
}

}  // namespace

#include "test_navigation_pop_back.moc"
