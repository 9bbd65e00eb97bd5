// The member screens against the local server with demo1 signed in as a headless account and
// other users acting over REST: the owner invites two friends, the grid counts them and they
// have the group; the administrator setting appoints a member without the token in the log; a
// plain member's grid has no remove tile; an administrator removes an ordinary member but is
// refused on the owner; a member removed by the owner drops the group from the device.
#include "GroupsLiveSupport.h"

#include "engine/EngineFixture.h"
#include "groups/members/GroupAllMemController.h"
#include "groups/members/GroupMemberPicker.h"
#include "groups/members/MemberService.h"
#include "groups/members/QunMemController.h"
#include "groups/strip/MemberAvatarEpoch.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "support/DevUser.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"

using namespace groups;

namespace {

class MembersLive : public enginetest::EngineTest {
protected:
    std::unique_ptr<testsupport::DevUser> newUser(const QString& account, const QString& nickname) {
        return groupslive::newUser(*server, account, nickname);
    }
    static void befriend(testsupport::DevUser& a, testsupport::DevUser& b) { groupslive::befriend(a, b); }
    static QStringList groupsOf(testsupport::DevUser& u) { return groupslive::groupsOf(u); }
    static QString createGroup(testsupport::DevUser& owner, const QString& name, const QStringList& others) {
        QStringList members;
        // The owner is put last in the list: with others {2} and owner 1 the request carries
        // [{"userUid":"2"},{"userUid":"1"}].
        for (const QString& uid : others + QStringList{owner.uid()}) members << QStringLiteral(R"({"userUid":"%1"})").arg(uid);
        const auto r = owner.post(QStringLiteral("api/group/createGroupChat"),
                                  {{"gName", name}, {"members", QStringLiteral("[%1]").arg(members.join(','))}});
        EXPECT_TRUE(r.ok);
        return r.data.toMap().value("gId").toString();
    }
    // Asks the server as viewer, so it shows what is stored there and not what a screen believes.
    // The roles are 0 for the owner, 1 for an administrator and 2 for an ordinary member; an empty
    // result means the uid is not among the rows returned, at most 200.
    static QString roleOf(testsupport::DevUser& viewer, const QString& gid, const QString& uid) {
        const auto r = viewer.post(QStringLiteral("api/group/groupMember"),
                                   {{"groupId", gid}, {"pageIndex", 1}, {"pageSize", 200}, {"keyWorld", ""}});
        for (const QVariant& m : r.data.toList())
            if (m.toMap().value("userUid").toString() == uid) return m.toMap().value("role").toString();
        return {};
    }
    // The group in demo1's list, and its full record as the server gives it now (the role).
    GroupEntityPtr groupOnDevice(const QString& gid) {
        // Works in three steps: refresh the list, wait until the provider holds the group, then
        // ask the server for its record. The second wait is needed because the refresh callback
        // drops its result flag and so proves just that the refresh ended.
        bool done = false;
        account->qunProvider()->refreshGroupsList([&](bool) { done = true; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 20000));
        EXPECT_TRUE(testsupport::waitUntil([&] { return account->qunProvider()->getGroupInfoByGid(gid) != nullptr; }, 20000));
        GroupEntityPtr fetched;
        // A flag apart from fetched, since an answer may bring a null group; waiting on the
        // pointer would then run the full 20 seconds. Callers check the result for null.
        bool answered = false;
        account->qunProvider()->queryGroupInfoToServer(gid, [&](bool, GroupEntityPtr g) {
            answered = true;
            fetched = g;
        });
        EXPECT_TRUE(testsupport::waitUntil([&] { return answered; }, 20000));
        return fetched;
    }
    // The placeholder at the root is what remains once a picker has closed, which the tests read
    // as its success. The stack is a parameter because the invite test keeps the grid and the
    // picker on separate ones.
    template <class Screen>
    Screen* push(testsupport::ScreenStack& on, Screen* screen) {
        on.window = &window;
        on.show(new PlaceholderViewController(QStringLiteral("QunViewinfoViewController")));
        on.nav->pushViewController(screen, false);
        return screen;
    }
    std::shared_ptr<MemberService> service() { return MemberService::overAccount(account); }

    // Records the routes that the screens send out; the invite test then builds the picker itself
    // from the recorded route.
    testsupport::RouteRecorder<Routes::GroupAddMember, Routes::GroupRemoveMember, Routes::FriendInfo> screens;
    UIWindow window;
    testsupport::ScreenStack stack;
    testsupport::ScreenStack pickerStack;
};

TEST_F(MembersLive, TheOwnerInvitesTwoFriendsAndTheGridCountsThem) {
    signIn();
    // me is demo1 over REST, beside the same user's account on the device. The group is made
    // through me, and groupOnDevice then makes sure the device has it.
    auto me = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
    auto lin = newUser(QStringLiteral("lin_members"), QStringLiteral("林小雨"));
    auto kai = newUser(QStringLiteral("kai_members"), QStringLiteral("Kai"));
    befriend(*me, *lin);
    befriend(*me, *kai);
    const QString gid = createGroup(*me, QStringLiteral("读书会"), {demo2.uid});
    const GroupEntityPtr group = groupOnDevice(gid);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->role, QStringLiteral("0"));
    // Both are read before the invitation: the epoch has to grow with the change of members, while
    // the account's own avatar version must stay as it was.
    const QString ownVersion = account->loginUser().avatarVersion;
    const qint64 epochBefore = MemberAvatarEpoch::current(demo1.uid);

    auto* grid = push(stack, new GroupAllMemController(service(), {group}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return grid->tiles()->count() == 4; }, 20000));  // 2 members, 2 tiles
    EXPECT_EQ(grid->title(), QStringLiteral("群组成员(2)"));
    grid->selectTile(GroupAllMemController::kInviteId);
    ASSERT_EQ(screens.count<Routes::GroupAddMember>(), 1u);

    // Built from the very route the grid sent, so that what the picker does reaches this grid and
    // its group.
    auto* picker = push(pickerStack, new GroupAddMemberViewController(service(), screens.last<Routes::GroupAddMember>()));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return picker->candidates()->indexOf(lin->uid()) >= 0 && picker->candidates()->indexOf(kai->uid()) >= 0;
    }, 20000));
    EXPECT_EQ(picker->candidates()->indexOf(demo2.uid), -1) << "already a member";
    picker->selectCandidate(lin->uid());
    picker->selectCandidate(kai->uid());
    picker->done();
    ASSERT_TRUE(testsupport::waitUntil([&] { return pickerStack.nav->viewControllers().size() == 1; }, 20000));

    // Four members and the two tiles. There is no wait: the grid must have its new rows by the
    // time the picker has closed.
    EXPECT_EQ(grid->tiles()->count(), 6);
    EXPECT_GE(grid->tiles()->indexOf(lin->uid()), 0);
    // Called by hand because the picker sits on its own stack, so its closing does not make the
    // grid appear again; the title is checked after this.
    grid->viewWillAppear();
    EXPECT_EQ(grid->title(), QStringLiteral("群组成员(4)"));
    EXPECT_EQ(group->g_member_count, QStringLiteral("4"));
    EXPECT_TRUE(groupsOf(*lin).contains(gid));
    EXPECT_TRUE(groupsOf(*kai).contains(gid));
    EXPECT_GT(MemberAvatarEpoch::current(demo1.uid), epochBefore);
    EXPECT_EQ(account->loginUser().avatarVersion, ownVersion) << "the user's own version stays";
}

TEST_F(MembersLive, TheOwnerAppointsAnAdministratorWithoutTheTokenInTheLog) {
    signIn();
    auto me = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
    const QString gid = createGroup(*me, QStringLiteral("管理员测试"), {demo2.uid});
    // The screen below is given the group's id and no group, so the group has to be on the device
    // first.
    ASSERT_TRUE(groupOnDevice(gid));
    testsupport::LogCapture log;
    auto* list = push(stack, new QunMemController(service(), {6, gid, true, nullptr}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return list->members()->count() == 2; }, 20000));
    list->selectMember(demo1.uid);  // oneself, the owner: nothing
    list->selectMember(demo2.uid);
    // Two waits, the server's record and then the row's badge, since the server has the new role
    // before the screen can have heard of it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return roleOf(*me, gid, demo2.uid) == QStringLiteral("1"); }, 20000));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return list->members()->at(list->members()->indexOf(demo2.uid)).adminShown; }, 20000));
    // This line has to be found as well: without it, the missing token could just mean that
    // nothing was logged.
    EXPECT_TRUE(log.contains(QStringLiteral("设置群成员 = ")));
    EXPECT_FALSE(log.contains(demo1.token));
    EXPECT_EQ(roleOf(*me, gid, demo1.uid), QStringLiteral("0"));
}

TEST_F(MembersLive, APlainMemberHasNoRemoveTile) {
    signIn();
    auto owner = newUser(QStringLiteral("owner_members"), QStringLiteral("群主甲"));
    auto me = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
    befriend(*owner, *me);
    const QString gid = createGroup(*owner, QStringLiteral("普通成员"), {demo1.uid});
    const GroupEntityPtr group = groupOnDevice(gid);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->role, QStringLiteral("2"));
    auto* grid = push(stack, new GroupAllMemController(service(), {group}));
    // Waits on the pager's members and not on the tiles, whose number depends on the invite
    // permission: two members give 3 tiles with the invite tile and 2 without.
    ASSERT_TRUE(testsupport::waitUntil([&] { return grid->pager().all().size() == 2; }, 20000));
    EXPECT_EQ(grid->tiles()->indexOf(GroupAllMemController::kRemoveId), -1);
    EXPECT_EQ(grid->tiles()->count(), group->inviteUserPermission ? 3 : 2);
}

TEST_F(MembersLive, AnAdministratorRemovesAnOrdinaryMemberButNotTheOwner) {
    signIn();
    auto owner = newUser(QStringLiteral("boss_members"), QStringLiteral("老板"));
    auto zed = newUser(QStringLiteral("zed_members"), QStringLiteral("Zed"));
    auto yan = newUser(QStringLiteral("yan_members"), QStringLiteral("燕子"));
    auto me = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
    befriend(*owner, *me);
    befriend(*owner, *zed);
    befriend(*owner, *yan);
    const QString gid = createGroup(*owner, QStringLiteral("移除测试"), {demo1.uid, zed->uid(), yan->uid()});
    // A failed ASSERT in here leaves the lambda and not the test; for demo1, the check of
    // group->role below is what stops the test.
    const auto appoint = [&](const QString& uid, const char* role) {
        ASSERT_TRUE(owner->post(QStringLiteral("api/group/groupAdministrator"),
                                {{"groupId", gid}, {"lordId", owner->uid()}, {"role", role}, {"userUid", uid}})
                        .ok);
    };
    appoint(demo1.uid, "1");
    // yan is made an administrator too, for the removal of demo1 at the end. Both appointments
    // come before groupOnDevice, which reads the role the picker works with.
    appoint(yan->uid(), "1");
    const GroupEntityPtr group = groupOnDevice(gid);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->role, QStringLiteral("1"));

    // demo1, an administrator, in the remove picker.
    auto* picker = push(stack, new GroupRemoveMemberViewController(service(), {group, {}}));
    // Four members less demo1 leave the owner, zed and yan.
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker->candidates()->count() == 3; }, 20000));
    EXPECT_EQ(picker->candidates()->indexOf(demo1.uid), -1) << "never oneself";
    EXPECT_GE(picker->candidates()->indexOf(owner->uid()), 0) << "the owner is listed; the server decides";
    const QString countBefore = group->g_member_count;

    picker->selectCandidate(owner->uid());
    picker->done();
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker->doneEnabled(); }, 20000));
    EXPECT_EQ(stack.nav->topViewController(), picker) << "refused: the picker stays";
    EXPECT_EQ(picker->doneTitle(), QStringLiteral("完成(1)")) << "and keeps the pick";
    EXPECT_EQ(group->g_member_count, countBefore);
    EXPECT_TRUE(groupsOf(*owner).contains(gid));

    // The refusal kept the owner picked, so a second select takes the pick off; otherwise the next
    // request would name the owner again beside zed.
    picker->selectCandidate(owner->uid());  // unpicked
    picker->selectCandidate(zed->uid());
    picker->done();
    // From here picker is compared as an address and not used, as a popped screen may already be
    // deleted.
    ASSERT_TRUE(testsupport::waitUntil([&] { return stack.nav->topViewController() != picker; }, 20000));
    EXPECT_FALSE(groupsOf(*zed).contains(gid));
    EXPECT_TRUE(groupsOf(*owner).contains(gid));
    EXPECT_EQ(group->g_member_count, QString::number(countBefore.toInt() - 1));

    // demo1, an ordinary member again, removed by the other administrator: the device drops the group.
    appoint(demo1.uid, "2");
    ASSERT_TRUE(yan->post(QStringLiteral("api/group/deleteMember"),
                          {{"groupId", gid}, {"userUid", yan->uid()}, {"userUids", demo1.uid}})
                    .ok);
    EXPECT_FALSE(groupsOf(*me).contains(gid));
    // The server has already dropped demo1 from the group; the device has to follow without a
    // refresh from the test, so this is waited for.
    EXPECT_TRUE(testsupport::waitUntil([&] { return account->qunProvider()->getGroupInfoByGid(gid) == nullptr; }, 20000));
}

}  // namespace
