// The create-group picker: picks and their strip (six pictures fit, more scroll: 286 points at
// most), the count on "完成", search by name, upper-cased pinyin and remark, the name rules (30
// UTF-16 units accepted, 31 refused, empty submitted), the exact "members" JSON (picks in picking
// order, then the creator), the chat taking the picker's place, and the marks cleared on exit.
#include "FakeQunService.h"

#include "groups/create/QunSelectMemberViewController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace groups;
using groupstest::FakeQunService;

namespace {

class CreateGroupTest : public ::testing::Test {
protected:
    // Three friends with telling names, kept as members because tests look at their marks, then
    // six fillers: `i` from 4 to 9 gives uids "304" to "309" named "Friend 4" to "Friend 9", nine
    // friends in total.
    CreateGroupTest() {
        li = service->addFriend("301", "李娜");
        wang = service->addFriend("302", "王芳", "Boss");
        zhang = service->addFriend("303", "Zhang Wei");
        for (int i = 4; i <= 9; ++i) service->addFriend(QString::number(300 + i), QStringLiteral("Friend %1").arg(i));
    }
    // Pushed over an opener, as the groups list opens it.
    QunSelectMemberViewController* show() {
        stack.window = &window;
        // Replaced on each call, so `opener` belongs to the latest `show()`, also when a test
        // calls it in a loop.
        opener = stack.show(new PlaceholderViewController(QStringLiteral("QunsController")));
        auto* screen = new QunSelectMemberViewController(service, QString());
        stack.nav->pushViewController(screen, false);
        return screen;
    }
    // Sorted, so that a comparison depends on which friends are shown and not on the order of the
    // letter sections.
    QStringList shownUids(QunSelectMemberViewController* screen) const {
        QStringList out;
        for (const FriendPickRow& r : screen->friends()->rows()) out << r.uid;
        out.sort();
        return out;
    }
    // A friend that the current list does not show has no row and counts as not selected.
    bool rowSelected(QunSelectMemberViewController* screen, const QString& uid) const {
        const FriendPickRow* r = screen->friends()->find(uid);
        return r && r->selected;
    }

    std::shared_ptr<FakeQunService> service = std::make_shared<FakeQunService>();
    RosterElementEntityPtr li, wang, zhang;
    testsupport::RouteRecorder<Routes::GroupChat, Routes::FriendInfo> screens;
    // Declared before the stack, which keeps a raw pointer to it: members are destroyed in reverse
    // order, so the stack goes first.
    UIWindow window;
    testsupport::ScreenStack stack;
    BaseViewController* opener = nullptr;
};

TEST_F(CreateGroupTest, LoadsEveryFriendUnpickedInLetterSections) {
    li->isSel = true;  // a mark left by another picker
    QunSelectMemberViewController* screen = show();
    // The picker keeps its marks on the roster's shared entities, so opening it has to reset them,
    // or 301 would start out picked.
    EXPECT_FALSE(li->isSel);
    EXPECT_EQ(screen->friends()->count(), 9);
    EXPECT_EQ(screen->stripWidth(), 0);
    EXPECT_EQ(screen->doneTitle(), "完成");
    EXPECT_EQ(screen->title(), "选择联系人");
    EXPECT_TRUE(screen->indexes().contains("L"));
    EXPECT_EQ(screen->friends()->find("301")->letter, "L");
    EXPECT_EQ(screen->friends()->find("302")->name, "Boss");  // the remark first
}

TEST_F(CreateGroupTest, PicksTheStripAndTheButton) {
    QunSelectMemberViewController* screen = show();
    screen->done();  // nothing picked: nothing happens
    EXPECT_FALSE(screen->namePromptOpen());

    screen->selectFriend("302");
    EXPECT_TRUE(wang->isSel);
    EXPECT_TRUE(rowSelected(screen, "302"));
    EXPECT_EQ(screen->doneTitle(), "完成(1)");
    // The strip takes 47 points for each picture plus 4 in all, so one pick gives 51.
    EXPECT_EQ(screen->stripWidth(), 47 + 4);

    const QStringList more{"301", "303", "304", "305", "306", "307"};
    for (const QString& uid : more) screen->selectFriend(uid);
    EXPECT_EQ(screen->picked()->count(), 7);
    // Six pictures need 6 * 47 + 4 = 286, and there the width stops growing; seven would need 333.
    EXPECT_EQ(screen->stripWidth(), 286);  // the seventh scrolls
    // Picking order, not roster order: 302 was tapped first and stays ahead of 301.
    EXPECT_EQ(screen->getSelectedItemsSimple(), (QStringList{"302", "301", "303", "304", "305", "306", "307"}));

    // A strip picture unpicks, and its row's mark goes.
    screen->unpickFromStrip("301");
    EXPECT_FALSE(li->isSel);
    EXPECT_FALSE(rowSelected(screen, "301"));
    EXPECT_EQ(screen->picked()->count(), 6);
    // Six picks are left, which fill exactly the largest width, so the number is the same as with
    // seven.
    EXPECT_EQ(screen->stripWidth(), 286);
    screen->selectFriend("302");  // a second tap unpicks
    EXPECT_EQ(screen->stripWidth(), 47 * 5 + 4);
    EXPECT_EQ(screen->doneTitle(), "完成(5)");
}

TEST_F(CreateGroupTest, SearchesByNamePinyinAndRemark) {
    QunSelectMemberViewController* screen = show();
    struct Case {
        QString query;
        QStringList found;
    };
    // Letter case does not matter for pinyin, and a name matches with its spaces left out:
    // "friend4" finds "Friend 4", while the queries that contain a space find nobody. "Boss" finds
    // nobody in either spelling, although 302 is listed under that remark; 302 is found by the
    // name 王芳 and its pinyin.
    const std::vector<Case> cases{
        {"lina", {"301"}},   {"LINA", {"301"}},   {"wang", {"302"}},        {"王", {"302"}},
        {"Boss", {}},        {"BOSS", {}},        {"zhang", {"303"}},       {"li na", {}},
        {"friend4", {"304"}}, {"friend 4", {}},
    };
    for (const Case& c : cases) {
        screen->textDidChange(c.query);
        // The filtered rows may arrive after the call returns, so the test polls for them instead
        // of reading the list once.
        ASSERT_TRUE(testsupport::waitUntil([&] { return shownUids(screen) == c.found; }))
            << c.query.toStdString() << " showed " << shownUids(screen).join(",").toStdString();
    }
    // Picks survive a search; an empty query shows everyone at once.
    screen->textDidChange("lina");
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownUids(screen) == QStringList{"301"}; }));
    screen->selectFriend("301");
    screen->textDidChange("");
    // Read without waiting: clearing the query has to restore the whole list before the call
    // returns.
    EXPECT_EQ(screen->friends()->count(), 9);
    // The row was rebuilt by the search and must take its mark from the pick made while the list
    // was filtered.
    EXPECT_TRUE(rowSelected(screen, "301"));
}

TEST_F(CreateGroupTest, TheMembersAreThePicksInOrderThenTheCreator) {
    EXPECT_EQ(QunSelectMemberViewController::membersJson({"302", "301"}, "100001"),
              R"([{"userUid":"302"},{"userUid":"301"},{"userUid":"100001"}])");
    EXPECT_EQ(QunSelectMemberViewController::membersJson({"302"}, "100001"),
              R"([{"userUid":"302"},{"userUid":"100001"}])");
    // With no creator uid the creator's entry is left out instead of being written with an empty
    // uid. With no picks the result is an empty array, even when the creator is known.
    EXPECT_EQ(QunSelectMemberViewController::membersJson({"302"}, ""), R"([{"userUid":"302"}])");
    EXPECT_EQ(QunSelectMemberViewController::membersJson({}, "100001"), "[]");

    QunSelectMemberViewController* screen = show();
    // 303 is tapped before 301, so that a list sorted by uid or taken in roster order would fail
    // the comparison below.
    screen->selectFriend("303");
    screen->selectFriend("301");
    screen->done();
    ASSERT_TRUE(screen->namePromptOpen());
    screen->confirmName("周末");
    const auto calls = service->log->callsOf("createGroup");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value("uid"), "100001");
    EXPECT_EQ(calls[0].value("gName"), "周末");
    EXPECT_EQ(calls[0].value("members"), R"([{"userUid":"303"},{"userUid":"301"},{"userUid":"100001"}])");
}

TEST_F(CreateGroupTest, NameRules) {
    struct Case {
        QString name;
        bool sent;
    };
    // 29 Chinese characters of one unit each plus a letter: exactly at the limit, so one more
    // letter makes 31.
    const QString thirty = QString(29, QChar(u'群')) + QStringLiteral("a");
    // Each emoji is a surrogate pair of two units, so these 22 characters already fill the limit.
    // Counting characters instead of units would let the longer variant through.
    const QString emoji30 = QString(14, QChar(u'群')) + QString::fromUtf8("😀").repeated(8);  // 14 + 16 units
    const std::vector<Case> cases{{thirty, true},
                                  {thirty + "b", false},
                                  {QString(), true},
                                  {emoji30, true},
                                  {emoji30 + "x", false}};
    for (const Case& c : cases) {
        // One service serves the whole loop, so the log is emptied to count this case's requests
        // alone.
        service->log->clear();
        // The toast texts add up over the cases, so the refusal is checked as one more than
        // before.
        const qsizetype warnings = window.toast()->texts().count("群名称最多允许30个字符");
        QunSelectMemberViewController* screen = show();
        screen->selectFriend("301");
        screen->done();
        screen->confirmName(c.name);
        // The prompt closes for a refused name too. The picker stays with its picks, from which
        // the user can ask for a name again.
        EXPECT_FALSE(screen->namePromptOpen());
        EXPECT_EQ(service->log->callsOf("createGroup").size(), c.sent ? 1 : 0) << c.name.size();
        if (!c.sent) {
            EXPECT_EQ(window.toast()->texts().count("群名称最多允许30个字符"), warnings + 1);
            EXPECT_TRUE(li->isSel) << "the picks stay";
        }
    }
}

TEST_F(CreateGroupTest, SuccessPutsTheChatInThePickersPlace) {
    QunSelectMemberViewController* screen = show();
    screen->selectFriend("301");
    screen->done();
    screen->confirmName("");
    // Checked before the call below, because invoking an empty completion would throw.
    ASSERT_TRUE(service->createDone);
    // The name typed was empty, so the title the chat gets can come only from the group in the
    // reply.
    auto made = FakeQunService::group("9001", "Demo One、李娜");
    service->createDone(true, made);
    ASSERT_EQ(screens.count<Routes::GroupChat>(), 1u);
    EXPECT_EQ(screens.last<Routes::GroupChat>().gid, "9001");
    EXPECT_EQ(screens.last<Routes::GroupChat>().gname, "Demo One、李娜");
    const QList<BaseViewController*> now = stack.nav->viewControllers();
    // The opener and the chat remain: the chat replaced the picker instead of being pushed over
    // it, so going back from the chat leads to the opener.
    ASSERT_EQ(now.size(), 2);
    EXPECT_EQ(now.first(), opener);
    EXPECT_FALSE(now.contains(screen));
    EXPECT_TRUE(window.toast()->texts().contains("建群成功"));
}

TEST_F(CreateGroupTest, AFailureKeepsThePicks) {
    QunSelectMemberViewController* screen = show();
    screen->selectFriend("301");
    screen->done();
    screen->confirmName("x");
    // A failed reply brings no group, so the screen has to look at the flag before it touches the
    // pointer.
    service->createDone(false, nullptr);
    EXPECT_EQ(screens.count<Routes::GroupChat>(), 0u);
    EXPECT_EQ(stack.nav->topViewController(), screen);
    EXPECT_TRUE(li->isSel);
    EXPECT_EQ(screen->doneTitle(), "完成(1)");
}

TEST_F(CreateGroupTest, TheMarksAreClearedOnExit) {
    QunSelectMemberViewController* screen = show();
    screen->selectFriend("301");
    screen->selectFriend("303");
    // Turns null when the screen is destroyed, which shows that the marks are examined after its
    // destructor has run.
    QPointer<QunSelectMemberViewController> alive(screen);
    stack.nav->popViewControllerAnimated(false);
    // No event loop is running here, so the deferred deletion of the popped screen has to be
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive);
    for (const auto& f : service->roster) EXPECT_FALSE(f->isSel) << f->user_uid.toStdString();
}

TEST_F(CreateGroupTest, AnAvatarOpensTheFriendsInformation) {
    QunSelectMemberViewController* screen = show();
    screen->openFriendInfo("302");
    ASSERT_EQ(service->log->callsOf("getFriendInfo").size(), 1);
    // The waiting toast is up while the request is still open; the completion is called only on
    // the next line.
    EXPECT_TRUE(window.toast()->texts().contains("请稍候"));
    service->friendInfoDone(true, wang);
    ASSERT_EQ(screens.count<Routes::FriendInfo>(), 1u);
    EXPECT_EQ(screens.last<Routes::FriendInfo>().datas->user_uid, "302");
    // The information screen is opened from the picker with its way into a chat switched off.
    EXPECT_FALSE(screens.last<Routes::FriendInfo>().canOpenChat);
}

}  // namespace
