// The groups screens against the local server, with demo1 signed in as a headless account: demo1
// creates a group with two friends found by pinyin and lands in its chat, and the group reaches
// every member's list; a non-member opens a group link, sees the group, joins and gets it in the
// list; a member's link goes to the chat; a link whose inviter has left is refused.
#include "GroupsLiveSupport.h"

#include "FakeQunService.h"
#include "engine/EngineFixture.h"
#include "groups/QunService.h"
#include "groups/create/QunSelectMemberViewController.h"
#include "groups/join/AddQunInfoController.h"
#include "groups/list/QunsController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "support/DevUser.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"

using namespace groups;

namespace {

class GroupsLive : public enginetest::EngineTest {
protected:
    // A new user with that nickname, signed in for REST calls.
    std::unique_ptr<testsupport::DevUser> newUser(const QString& account, const QString& nickname) {
        return groupslive::newUser(*server, account, nickname);
    }
    std::unique_ptr<testsupport::DevUser> demoUser(const QString& account) {
        return testsupport::DevUser::signIn(*server, account);
    }
    static void befriend(testsupport::DevUser& a, testsupport::DevUser& b) { groupslive::befriend(a, b); }
    static QStringList groupsOf(testsupport::DevUser& u) { return groupslive::groupsOf(u); }
    // The roster again from the server, until it holds the user.
    void refreshRosterUntil(const QString& uid) {
        keep.push_back(account->contactMgr()->refreshRoster().start([](const QList<RosterElementEntityPtr>&) {}));
        ASSERT_TRUE(testsupport::waitUntil([&] { return account->contactMgr()->rosterById(uid) != nullptr; }, 20000));
    }
    QStringList shownUids(QunSelectMemberViewController* screen) const {
        QStringList out;
        for (const FriendPickRow& r : screen->friends()->rows()) out << r.uid;
        return out;
    }
    // The screen pushed over a root of the stack.
    template <class Screen>
    Screen* push(Screen* screen) {
        stack.window = &window;
        stack.show(new PlaceholderViewController(QStringLiteral("Root")));
        stack.nav->pushViewController(screen, false);
        return screen;
    }

    testsupport::RouteRecorder<Routes::GroupChat, Routes::GroupSelectMember> screens;
    UIWindow window;
    testsupport::ScreenStack stack;
};

TEST_F(GroupsLive, CreatesAGroupWithFriendsFoundByPinyin) {
    signIn();
    auto me = demoUser(QStringLiteral("demo1"));
    auto li = newUser(QStringLiteral("ouyang_live"), QStringLiteral("欧阳娜娜"));
    auto wang = newUser(QStringLiteral("sima_live"), QStringLiteral("司马光"));
    befriend(*me, *li);
    befriend(*me, *wang);
    refreshRosterUntil(li->uid());
    refreshRosterUntil(wang->uid());

    // The list open meanwhile follows the shared list.
    auto* list = push(new QunsController(QunService::overAccount(account)));
    const int before = list->rows()->count();
    list->gotoCreateGroup();
    ASSERT_EQ(screens.count<Routes::GroupSelectMember>(), 1u);

    testsupport::ScreenStack pickerStack;
    pickerStack.window = &window;
    pickerStack.show(new PlaceholderViewController(QStringLiteral("QunsController")));
    auto* picker = new QunSelectMemberViewController(QunService::overAccount(account), QString());
    pickerStack.nav->pushViewController(picker, false);
    for (const auto& [query, uid] : {std::pair{QStringLiteral("ouyang"), li->uid()}, std::pair{QStringLiteral("SIMAG"), wang->uid()}}) {
        picker->textDidChange(query);
        ASSERT_TRUE(testsupport::waitUntil([&] { return shownUids(picker) == QStringList{uid}; }))
            << query.toStdString();
        picker->selectFriend(uid);
    }
    picker->textDidChange(QString());
    picker->done();
    picker->confirmName(QString());  // the server names it
    ASSERT_TRUE(testsupport::waitUntil([&] { return screens.count<Routes::GroupChat>() == 1u; }, 20000));
    const QString gid = screens.last<Routes::GroupChat>().gid;
    ASSERT_FALSE(gid.isEmpty());
    EXPECT_EQ(screens.last<Routes::GroupChat>().gname, QStringLiteral("Demo One、欧阳娜娜、司马光"));
    EXPECT_FALSE(pickerStack.nav->viewControllers().contains(picker));

    // Everyone's list has it; demo1's list gains it live through the group notice.
    for (testsupport::DevUser* u : {me.get(), li.get(), wang.get()}) EXPECT_TRUE(groupsOf(*u).contains(gid));
    ASSERT_TRUE(testsupport::waitUntil([&] { return account->qunProvider()->getGroupInfoByGid(gid) != nullptr; }, 20000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return list->rows()->count() == before + 1; }));
    EXPECT_TRUE(list->rows()->contains(gid));
}

TEST_F(GroupsLive, JoinsByALinkOnlyThroughAnInviterWhoIsStillAMember) {
    signIn();
    auto demo2User = demoUser(QStringLiteral("demo2"));
    auto x = newUser(QStringLiteral("xiaoming_live"), QStringLiteral("小明"));
    auto y = newUser(QStringLiteral("yuxin_live"), QStringLiteral("Yu Xin"));
    befriend(*demo2User, *x);
    befriend(*demo2User, *y);
    const auto create = [&](const QString& name, const QString& member) {
        const auto r = demo2User->post(QStringLiteral("api/group/createGroupChat"),
                                       {{"gName", name},
                                        {"members", QStringLiteral(R"([{"userUid":"%1"},{"userUid":"%2"}])")
                                                        .arg(member, demo2User->uid())}});
        EXPECT_TRUE(r.ok);
        return r.data.toMap().value("gId").toString();
    };
    const QString open = create(QStringLiteral("摄影爱好者"), x->uid());
    const QString closed = create(QStringLiteral("已离开"), y->uid());
    ASSERT_TRUE(y->post(QStringLiteral("api/group/memberExitGroup"), {{"groupId", closed}}).ok);

    // The link router's fetch: demo1 is not in it, and gets the group's preview.
    bool answered = false, member = true;
    GroupEntityPtr fetched;
    account->qunProvider()->queryGroupInfoToServer(open, [&](bool in, GroupEntityPtr g) {
        answered = true;
        member = in;
        fetched = g;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }, 20000));
    ASSERT_FALSE(member);
    ASSERT_TRUE(fetched);

    auto* page = push(new AddQunInfoController(QunService::overAccount(account), open, demo2User->uid(), fetched));
    EXPECT_EQ(page->groupName(), QStringLiteral("摄影爱好者"));
    EXPECT_EQ(page->groupPeople(), QStringLiteral("(2)人"));
    EXPECT_FALSE(page->avatar().isEmpty());
    page->addGroupAction();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screens.count<Routes::GroupChat>() == 1u; }, 20000));
    EXPECT_EQ(screens.last<Routes::GroupChat>().gid, open);
    ASSERT_TRUE(testsupport::waitUntil([&] { return account->qunProvider()->getGroupInfoByGid(open) != nullptr; }, 20000));

    // Now a member: the page goes straight to the chat.
    auto* again = push(new AddQunInfoController(QunService::overAccount(account), open, demo2User->uid(), nullptr));
    ASSERT_TRUE(testsupport::waitUntil([&] { return screens.count<Routes::GroupChat>() == 2u; }, 20000));
    EXPECT_FALSE(stack.nav->viewControllers().contains(again));

    // The inviter of the other card has left: the server refuses the join.
    auto* refused = push(new AddQunInfoController(QunService::overAccount(account), closed, y->uid(), nullptr));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !refused->groupName().isEmpty(); }, 20000));
    refused->addGroupAction();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !refused->joining(); }, 20000));
    EXPECT_EQ(screens.count<Routes::GroupChat>(), 2u);
    EXPECT_FALSE(groupsOf(*demoUser(QStringLiteral("demo1"))).contains(closed));
}

}  // namespace
