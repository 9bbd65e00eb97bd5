// The groups list: it follows the shared list's add, remove and replace events (also when they are
// told on another thread, where it only queues its refresh), fills each row by the row rules,
// opens the chat or the create-group picker, and in forward mode sends the picture and goes back to
// the screen below the forwarding picker, never past the root.
#include "FakeQunService.h"

#include "groups/GroupsScreens.h"
#include "groups/list/QunsController.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <thread>

using namespace groups;
using groupstest::FakeQunService;

namespace {

// Each test edits the fake service's shared list, lets the queued refresh run, and reads the rows
// back from the screen. Taps end in a route that the recorder counts or in a call that the service
// logs, so no real chat or send is needed. Members are destroyed in reverse order: the stack goes
// first, with the screens it still holds, while the window, the recorder and the service they use
// are alive. Keep that order when adding members.
class GroupsListTest : public ::testing::Test {
protected:
    // The Singleton outlives a test, so a picture left by a forward test would reach the next one.
    // Clearing it in the destructor also covers a test that an ASSERT ended early.
    ~GroupsListTest() override { Singleton::sharedSingleton().clear(); }
    // A null isForward opens the normal list and "1" the forward mode. The stack owns the screen,
    // so the returned pointer dangles once stack.nav is reset.
    QunsController* show(const QString& isForward = QString()) {
        stack.window = &window;
        return stack.show(new QunsController(service, isForward));
    }
    QStringList names(QunsController* screen) const {
        QStringList out;
        for (const QunsTableCell& r : screen->rows()->rows()) out << r.name;
        return out;
    }
    // Delivers what is already queued for this thread without entering an event loop. The screen's
    // refresh is queued, so rows read before this call would still be the old ones.
    static void drain() { QCoreApplication::sendPostedEvents(); }

    std::shared_ptr<FakeQunService> service = std::make_shared<FakeQunService>();
    testsupport::RouteRecorder<Routes::GroupChat, Routes::GroupSelectMember> screens;
    UIWindow window;
    testsupport::ScreenStack stack;
};

TEST_F(GroupsListTest, FollowsAddRemoveAndReplaceEvents) {
    service->list.add(FakeQunService::group("g1", "一群"), false);
    QunsController* screen = show();
    EXPECT_EQ(names(screen), QStringList{"一群"});
    EXPECT_EQ(screen->title(), "群组(1)");
    EXPECT_FALSE(screen->empty());

    // Inserting at index 0 shows that the rows keep the shared list's order: appending the new row
    // would give "一群" first.
    service->list.insert(0, FakeQunService::group("g2", "Second"));
    drain();
    EXPECT_EQ(names(screen), (QStringList{"Second", "一群"}));
    EXPECT_EQ(screen->title(), "群组(2)");

    // A new object with the same gid replaces the old one, so the row has to be filled again
    // although the count stays 2.
    auto renamed = FakeQunService::group("g1", "改名了");
    service->list.set(1, renamed);
    drain();
    EXPECT_EQ(names(screen), (QStringList{"Second", "改名了"}));

    // Both calls use index 0 because the second group moves there after the first removal. The two
    // events share one drain and must still end at zero rows.
    service->list.remove(0, true);
    service->list.remove(0, true);
    drain();
    EXPECT_TRUE(screen->empty());
    EXPECT_EQ(screen->title(), "群组(0)");
}

TEST_F(GroupsListTest, AnEventToldOnAnotherThreadIsReadOnTheMainThread) {
    QunsController* screen = show();
    EXPECT_TRUE(screen->empty());
    std::thread worker([&] { service->list.add(FakeQunService::group("g1", "远方")); });
    // Joining first makes the add complete before the main thread looks again, so the empty list
    // below cannot just mean that the worker had not run yet.
    worker.join();
    // Nothing read on the worker: the refresh waits for the main thread.
    EXPECT_TRUE(screen->empty());
    // The queued refresh gets its turn while the main thread waits here.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->empty(); }));
    EXPECT_EQ(names(screen), QStringList{"远方"});
}

TEST_F(GroupsListTest, TheObserverGoesWithTheScreen) {
    QunsController* screen = show();
    // A QPointer turns null when its object is destroyed, so the test can ask whether the screen
    // is gone without touching the dangling raw pointer.
    QPointer<QunsController> alive(screen);
    stack.nav.reset();
    // The explicit event type is needed: outside an event loop, a plain sendPostedEvents() leaves
    // deleteLater() requests pending, and the screen could still be alive at the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive);
    // No observer is left to run (it would touch the gone screen).
    service->list.add(FakeQunService::group("g1", "x"));
    // A refresh queued for the destroyed screen would run here. The test passes by getting through
    // this call without a crash.
    drain();
    SUCCEED();
}

TEST_F(GroupsListTest, TheListMayGoBeforeTheScreen) {
    QunsController* screen = show();
    service->list.add(FakeQunService::group("g1", "x"));
    drain();
    EXPECT_EQ(screen->rows()->count(), 1);
    // Signed out: the account and its list go while the screen is still on a stack, which keeps
    // the rows it has and goes safely.
    service->hasList = false;
    service->listPtr.reset();
    // With no list to read, the refresh must return early and not treat the missing list as an
    // empty one, which would drop the row.
    screen->refreshUI();
    EXPECT_EQ(screen->rows()->count(), 1);
    // The usual order is reversed here: the screen is destroyed after its list, so its teardown
    // must cope with having nothing left to stop observing.
    stack.nav.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(GroupsListTest, RowRules) {
    struct Case {
        const char* label;
        // Changes one property of a fresh group called "群", so any difference in the row comes
        // from that change alone.
        std::function<void(GroupEntity&)> change;
        QString creatorLine;
        QString name;
        bool owner, muted, certified;
    };
    // An absent creator name, null or empty (two different states of a QString), falls back to the
    // group's owner name, "Owner". Line feeds are removed from the name but a carriage return
    // stays: "第一\n第二\r" becomes "第一第二\r". The group is the user's own when its owner uid is
    // 100001, the signed-in user. isCert is a string and "1" certifies, while "2" does not.
    const std::vector<Case> cases{
        {"creator name", [](GroupEntity& g) { g.createUserName = "创建者"; }, "创建人：创建者", "群", false, false, false},
        {"null creator", [](GroupEntity& g) { g.createUserName = QString(); }, "创建人：Owner", "群", false, false, false},
        {"empty creator", [](GroupEntity& g) { g.createUserName = ""; }, "创建人：Owner", "群", false, false, false},
        {"line feeds", [](GroupEntity& g) { g.g_name = "第一\n第二\r"; }, "创建人：Owner", "第一第二\r", false, false, false},
        {"mine", [](GroupEntity& g) { g.g_owner_user_uid = "100001"; }, "创建人：Owner", "群", true, false, false},
        {"muted", [](GroupEntity& g) { g.mute = true; }, "创建人：Owner", "群", false, true, false},
        {"certified", [](GroupEntity& g) { g.isCert = "1"; }, "创建人：Owner", "群", false, false, true},
        {"not certified", [](GroupEntity& g) { g.isCert = "2"; }, "创建人：Owner", "群", false, false, false},
    };
    for (const Case& c : cases) {
        auto g = FakeQunService::group("g1", "群");
        c.change(*g);
        // The cases share one list; without the clear, the second case would show two rows and
        // fail the count.
        service->list.clear();
        service->list.add(g, false);
        QunsController* screen = show();
        // Stops the test here when the row is missing, since at(0) below needs one. The label
        // tells which case failed.
        ASSERT_EQ(screen->rows()->count(), 1) << c.label;
        const QunsTableCell& row = screen->rows()->at(0);
        EXPECT_EQ(row.creatorLine, c.creatorLine) << c.label;
        EXPECT_EQ(row.name, c.name) << c.label;
        EXPECT_EQ(row.owner, c.owner) << c.label;
        EXPECT_EQ(row.muted, c.muted) << c.label;
        EXPECT_EQ(row.certified, c.certified) << c.label;
    }
}

TEST_F(GroupsListTest, AvatarCarriesTheGroupsVersion) {
    auto g = FakeQunService::group("g7", "群");
    g->groupAvatarVersion = "1700000000123";
    // The row is filled directly, with no screen. The version is part of the image URL, so a new
    // avatar gets a new URL and an image cached under the old one is not reused.
    const QunsTableCell row = QunsTableCell::fill(*g, false);
    EXPECT_TRUE(row.avatar.startsWith("image://avatar/group/g7?v=1700000000123")) << row.avatar.toStdString();
}

TEST_F(GroupsListTest, ATapOpensTheChatAndTheBarButtonThePicker) {
    service->list.add(FakeQunService::group("g1", "一群"), false);
    QunsController* screen = show();
    screen->didSelectRow(0);
    ASSERT_EQ(screens.count<Routes::GroupChat>(), 1u);
    EXPECT_EQ(screens.last<Routes::GroupChat>().gid, "g1");
    EXPECT_EQ(screens.last<Routes::GroupChat>().gname, "一群");
    screen->didSelectRow(5);  // no such row
    // Index 5 is out of range for a list of one row, so the tap is ignored and the count stays at
    // 1.
    EXPECT_EQ(screens.count<Routes::GroupChat>(), 1u);
    screen->navigationItem()->rightItems().first()->trigger();
    ASSERT_EQ(screens.count<Routes::GroupSelectMember>(), 1u);
    // An empty gid asks the picker for a new group and not for more members of an existing one.
    EXPECT_TRUE(screens.last<Routes::GroupSelectMember>().gid.isEmpty());
}

TEST_F(GroupsListTest, ForwardModeConfirmsSendsAndGoesBackBelowThePicker) {
    Singleton::sharedSingleton().clear();
    Singleton::sharedSingleton().setImgpath("http://127.0.0.1/pic.jpg");
    Singleton::sharedSingleton().setWidth(300);
    Singleton::sharedSingleton().setHeight(200);
    auto g = FakeQunService::group("g1", "一群");
    // The user's nickname inside the group takes precedence as the sender name; the send is
    // checked for it below.
    g->nickname_ingroup = "群里的我";
    service->list.add(g, false);
    stack.window = &window;
    // The stack from the bottom is ChatScreen, RecentContactViewController, then the list. A send
    // has to leave ChatScreen on top, so it removes two screens.
    auto* opener = stack.show(new PlaceholderViewController(QStringLiteral("ChatScreen")));
    auto* picker = new PlaceholderViewController(QStringLiteral("RecentContactViewController"));
    stack.nav->pushViewController(picker, false);
    auto* screen = new QunsController(service, "1");
    stack.nav->pushViewController(screen, false);

    // The bar button still opens the create-group picker.
    screen->gotoCreateGroup();
    EXPECT_EQ(screens.count<Routes::GroupSelectMember>(), 1u);
    // Puts the list back on top, whatever the route may have placed above it, because the final
    // check depends on the stack's order.
    stack.nav->popToViewController(screen, false);

    // In forward mode a tap opens a confirmation with the picture's preview instead of the chat.
    // Cancelling closes it and sends nothing.
    screen->didSelectRow(0);
    EXPECT_TRUE(screen->confirmOpen());
    EXPECT_EQ(screen->previewSource(), "http://127.0.0.1/pic.jpg");
    screen->cancelClick();
    EXPECT_FALSE(screen->confirmOpen());
    EXPECT_TRUE(service->log->callsOf("sendImageFile").isEmpty());
    EXPECT_EQ(screens.count<Routes::GroupChat>(), 0u);

    // A cancel must leave the picture in place, so that the same row can be tapped again and the
    // send still works.
    screen->didSelectRow(0);
    screen->sendClick();
    const auto sent = service->log->callsOf("sendImageFile");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("gid"), "g1");
    EXPECT_EQ(sent[0].value("senderName"), "群里的我");
    EXPECT_EQ(sent[0].value("width"), 300);
    EXPECT_EQ(stack.nav->topViewController(), opener);
    Singleton::sharedSingleton().clear();
}

TEST_F(GroupsListTest, TheForwardSendNeverPopsPastTheRoot) {
    Singleton::sharedSingleton().setSharedPicture("http://127.0.0.1/pic.jpg");
    service->list.add(FakeQunService::group("g1", "一群"), false);
    stack.window = &window;
    // There is no forwarding picker here, just the root and the list. Going two screens down as in
    // the test above would pass the root, so the pop has to stop there.
    auto* root = stack.show(new PlaceholderViewController(QStringLiteral("Root")));
    auto* screen = new QunsController(service, "1");
    stack.nav->pushViewController(screen, false);
    screen->didSelectRow(0);
    screen->sendClick();
    EXPECT_EQ(service->log->callsOf("sendImageFile").size(), 1);
    EXPECT_EQ(stack.nav->viewControllers(), QList<BaseViewController*>{root});
}

TEST_F(GroupsListTest, TheNormalModeSenderNameFallsBackToTheUsersOwn) {
    Singleton::sharedSingleton().setSharedPicture("http://127.0.0.1/pic.jpg");
    service->list.add(FakeQunService::group("g1", "一群"), false);
    // The list opens in forward mode, as the "1" says. The test sets no nickname_ingroup on the
    // group, so the sender name comes from the signed-in user, "Demo One".
    QunsController* screen = show("1");
    screen->didSelectRow(0);
    screen->sendClick();
    const auto sent = service->log->callsOf("sendImageFile");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("senderName"), "Demo One");
}

TEST_F(GroupsListTest, AForwardOfAPictureThatIsNotOnTheServerIsRefused) {
    // A local path instead of an http address: the other members could not load it from this
    // machine's disk.
    Singleton::sharedSingleton().setSharedPicture("/home/me/Pictures/local.jpg", 300, 200);
    service->list.add(FakeQunService::group("g1", "一群"), false);
    stack.window = &window;
    stack.show(new PlaceholderViewController(QStringLiteral("Root")));
    auto* screen = new QunsController(service, "1");
    stack.nav->pushViewController(screen, false);
    screen->didSelectRow(0);
    // The tap is accepted and the refusal comes at the send: the confirmation closes, a toast
    // gives the reason, and the list stays on top so the user is not taken back as if the picture
    // had gone out.
    screen->sendClick();
    EXPECT_TRUE(service->log->callsOf("sendImageFile").isEmpty());
    EXPECT_FALSE(screen->confirmOpen());
    EXPECT_TRUE(window.toast()->texts().contains(QStringLiteral("图片尚未上传，无法转发")));
    EXPECT_EQ(stack.nav->topViewController(), screen);
}

}  // namespace
