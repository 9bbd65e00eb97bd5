// Leaving, dissolving, the owner transfer and muting against the local server, with demo1 signed
// in as a headless account and the other members as REST users: a plain member's mute and remove
// requests are refused (the server's toast, nothing changed on the device); the owner mutes a
// member and lifts it; the owner appoints an administrator, confirms a transfer and lands in the
// group chat, and the old owner's footer offers "退出本群"; a member leaves; the new owner
// dissolves and the group is gone from every member's lists; a removed member's device drops the
// group; an invited member's device gains the group; demo1 leaves through the footer.
#include "GroupsLiveSupport.h"

#include "FakeGroupManageService.h"
#include "engine/ConversationManager.h"
#include "engine/EngineFixture.h"
#include "groups/manage/GroupExitFooter.h"
#include "groups/manage/GroupManageService.h"
#include "groups/manage/GroupMuteViewController.h"
#include "groups/manage/TransferGroupOwnerViewController.h"
#include "server/HttpRestHelper.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "support/DevUser.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "ui/Alerts.h"
#include "ui/Toast.h"

using namespace groups;

namespace {

// Runs the real mute, transfer and exit code over a signed-in account and checks each result
// twice: in the group list the device keeps, read through the account's qunProvider(), and in the
// server's answer to a REST user. The tests sign in first, because the service and the helpers
// work on account. They then make a group, stack the screens over a group chat, act, and wait up
// to 20 seconds, since replies and server notices arrive later. groupChat and infoScreen hold the
// controllers of the newest stack, so an expectation about them refers to the last
// pushOverGroupChat call.
class GroupManageLive : public enginetest::EngineTest {
protected:
    std::unique_ptr<testsupport::DevUser> newUser(const QString& account, const QString& nickname) {
        return groupslive::newUser(*server, account, nickname);
    }
    static void befriend(testsupport::DevUser& a, testsupport::DevUser& b) { groupslive::befriend(a, b); }
    static QStringList groupsOf(testsupport::DevUser& u) { return groupslive::groupsOf(u); }
    // Asks the server as the given user, so a check made with it does not depend on what the
    // device has cached.
    static QVariantMap info(testsupport::DevUser& u, const QString& gid) {
        return u.post(QStringLiteral("api/group/groupInformation"), {{"groupId", gid}}).data.toMap();
    }
    // A group made by `owner` with the others; demo1's device lists it once the notice arrived.
    QString makeGroup(testsupport::DevUser& owner, const QList<testsupport::DevUser*>& others) {
        QStringList members;
        // The members go as a JSON array built by hand: uids 1 and 2 give
        // [{"userUid":"1"},{"userUid":"2"}]. The tests list the owner among the others as well.
        for (testsupport::DevUser* u : others) members << QStringLiteral(R"({"userUid":"%1"})").arg(u->uid());
        const auto made = owner.post(QStringLiteral("api/group/createGroupChat"),
                                     {{"gName", QStringLiteral("管理测试群")},
                                      {"members", QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']')}});
        EXPECT_TRUE(made.ok);
        const QString gid = made.data.toMap().value("gId").toString();
        // The list is filled asynchronously, so the refresh is followed by a wait; without it the
        // caller could open a screen on a group the device does not know yet. The checks are
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        account->qunProvider()->refreshGroupsList(nullptr);
        EXPECT_TRUE(testsupport::waitUntil([&] { return account->qunProvider()->getGroupInfoByGid(gid) != nullptr; }, 20000));
        return gid;
    }
    // The device's view of membership. groupsOf() is the server's view, and the two can differ
    // until a notice has arrived.
    bool listed(const QString& gid) const { return account->qunProvider()->getGroupInfoByGid(gid) != nullptr; }

    // root, the group chat (a placeholder until it is built), the information screen, then the screen.
    template <class Screen>
    Screen* pushOverGroupChat(const QString& gid, Screen* screen) {
        stack.window = &window;
        stack.show(new PlaceholderViewController(QStringLiteral("Root"), true));
        groupChat = ViewControllerFactory::create<Routes::GroupChat>({gid, QStringLiteral("管理测试群")});
        stack.nav->pushViewController(groupChat, false);
        infoScreen = new PlaceholderViewController(QStringLiteral("QunViewinfoViewController"));
        stack.nav->pushViewController(infoScreen, false);
        // With a screen the stack is four deep: root, chat, information, screen. With nullptr it
        // stops at three and the information screen is on top, ready to host a footer. The caller
        // must then name the template argument, because nullptr gives nothing to deduce it from.
        if (screen) stack.nav->pushViewController(screen, false);
        return screen;
    }
    std::shared_ptr<GroupManageService> service() const { return GroupManageService::overAccount(account); }
    void muteFromTheList(GroupMuteViewController* screen, const QString& uid, int choice) {
        // The rows come from the server after the screen is pushed, so the member has to be listed
        // before the tap. choice is an index into the sheet: 0 lifts a mute, 1 mutes for 30
        // minutes.
        ASSERT_TRUE(testsupport::waitUntil([&] { return screen->rows()->indexOf(uid) >= 0; }, 20000));
        screen->groupMenberMuted(uid);
        screen->chooseMute(choice);
    }

    // Declared before the recorder, so it is constructed first and destroyed after it.
    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    testsupport::RouteRecorder<Routes::TransferGroupOwner> opened;
    UIWindow window;
    testsupport::ScreenStack stack;
    // Null until pushOverGroupChat runs and overwritten by each call; a test that opens two
    // screens compares with the second chat.
    BaseViewController* groupChat = nullptr;
    BaseViewController* infoScreen = nullptr;
};

TEST_F(GroupManageLive, APlainMembersMuteAndRemoveAreRefused) {
    signIn();
    auto owner = testsupport::DevUser::signIn(*server, QStringLiteral("demo2"));
    auto other = newUser(QStringLiteral("refused_live"), QStringLiteral("小李"));
    befriend(*owner, *other);
    // The temporary demo1 user lives until the end of this full expression, so its raw pointer is
    // valid throughout makeGroup.
    const QString gid = makeGroup(*owner, {owner.get(), other.get(), testsupport::DevUser::signIn(*server, QStringLiteral("demo1")).get()});

    auto* screen = pushOverGroupChat(gid, new GroupMuteViewController(service(), gid));
    muteFromTheList(screen, other->uid(), 1);
    // The refusal is a later reply. Checking the row before the warning shows would pass even if
    // the mute were about to succeed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !context->toasts.warnings.isEmpty(); }, 20000));
    EXPECT_EQ(context->toasts.warnings.last(), QStringLiteral("只有群主和管理员可以操作"));
    window.toast()->removeToast();
    EXPECT_FALSE(screen->rows()->at(screen->rows()->indexOf(other->uid())).muted);
    // In memberBannedState 1 means the member may speak and 0 means muted, as the owner's test
    // below shows for both directions.
    EXPECT_EQ(info(*other, gid).value("memberBannedState").toInt(), 1);

    // removed starts as true, so the false expected below can come only from the callback.
    bool answered = false, removed = true;
    account->httpRestHelper()->submitDeleteMembersFromGroupToServer(gid, {other->uid()}, [&](bool ok, const QString&) {
        answered = true;
        removed = ok;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }, 20000));
    EXPECT_FALSE(removed);
    EXPECT_TRUE(groupsOf(*other).contains(gid));
    EXPECT_TRUE(listed(gid));
}

TEST_F(GroupManageLive, TheOwnerMutesAppointsTransfersAndTheNewOwnerDissolves) {
    signIn();
    auto me = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
    auto heir = testsupport::DevUser::signIn(*server, QStringLiteral("demo2"));
    auto leaver = newUser(QStringLiteral("leaver_live"), QStringLiteral("小周"));
    befriend(*me, *leaver);
    const QString gid = makeGroup(*me, {heir.get(), leaver.get(), me.get()});
    // Role "0" marks the owner on the device; the transfer below turns it into "2", a plain
    // member.
    ASSERT_EQ(account->qunProvider()->getGroupInfoByGid(gid)->role, "0");

    // Mute, then lift it.
    auto* mute = pushOverGroupChat(gid, new GroupMuteViewController(service(), gid));
    muteFromTheList(mute, leaver->uid(), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return mute->rows()->at(mute->rows()->indexOf(leaver->uid())).muted; }, 20000));
    // The row shows what the screen made of the reply; this asks the server as the muted member,
    // so a change made only on the device would fail here.
    EXPECT_EQ(info(*leaver, gid).value("memberBannedState").toInt(), 0);
    muteFromTheList(mute, leaver->uid(), 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !mute->rows()->at(mute->rows()->indexOf(leaver->uid())).muted; }, 20000));
    EXPECT_EQ(info(*leaver, gid).value("memberBannedState").toInt(), 1);

    // An administrator, then the transfer to them, confirmed; the user lands in the group chat.
    bool appointed = false;
    // The appointment goes straight through the REST client with role "1", as no screen of this
    // test covers it. It must be done before the transfer screen loads its members.
    account->restClient()->groupAdministratorCheckToServer(
        {{"groupId", gid}, {"role", "1"}, {"userUid", heir->uid()}}, [&](const RestOutcome& o) { appointed = o.ok(); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return appointed; }, 20000));
    auto* transfer = pushOverGroupChat(gid, new TransferGroupOwnerViewController(service(), gid));
    // Three members less the user leave two rows, the heir and the leaver. Waiting for the count
    // also makes sure the heir's row exists before it is selected.
    ASSERT_TRUE(testsupport::waitUntil([&] { return transfer->rows()->count() == 2; }, 20000));
    EXPECT_EQ(transfer->rows()->indexOf(me->uid()), -1);
    transfer->selectMember(heir->uid());
    transfer->done();
    auto* alert = qobject_cast<ConfirmAlertView*>(window.alerts()->top());
    // The cast gives null when the top alert is of another kind or there is none, so the test
    // stops here instead of pressing a button on null.
    ASSERT_NE(alert, nullptr);
    alert->buttonEvent(ConfirmAlertView::kSureTag);
    // The information screen lies between the transfer screen and the chat, so success has to go
    // back two levels, not one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return stack.nav->topViewController() == groupChat; }, 20000));
    EXPECT_EQ(ViewControllerFactory::screenClassOf(stack.nav->topViewController()), "GroupTalkController");
    // The device's entry is read again after the transfer and must already carry the new owner and
    // the lower role; the server is asked separately two checks later.
    const GroupEntityPtr cached = account->qunProvider()->getGroupInfoByGid(gid);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->role, "2");
    EXPECT_EQ(cached->g_owner_user_uid, heir->uid());
    EXPECT_EQ(info(*me, gid).value("gOwnerUserUid").toString(), heir->uid());

    // The old owner's footer offers to leave.
    pushOverGroupChat<BaseViewController>(gid, nullptr);
    // Built from the entry as it is after the transfer, with role "2" and the heir as owner, which
    // is what gives the old owner the member's footer. No observer is passed.
    GroupExitFooter footer(infoScreen, service(), cached, nullptr);
    EXPECT_FALSE(footer.ownerFooter());
    EXPECT_EQ(footer.footerHeight(), GroupExitFooter::kMemberHeight);

    // A member leaves: demo1's device hears it; then the new owner dissolves.
    ASSERT_TRUE(leaver->post(QStringLiteral("api/group/memberExitGroup"), {{"groupId", gid}}).ok);
    ASSERT_TRUE(heir->post(QStringLiteral("api/group/deleteGroup"), {{"groupId", gid}}).ok);
    // The test asks for no refresh here, so the group can leave the device's list only through
    // what the server sends it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !listed(gid); }, 20000));
    for (testsupport::DevUser* u : {me.get(), heir.get(), leaver.get()}) EXPECT_FALSE(groupsOf(*u).contains(gid));
}

TEST_F(GroupManageLive, AnInvitedMembersDeviceGainsTheGroupAndARemovedOneDropsIt) {
    signIn();
    auto owner = testsupport::DevUser::signIn(*server, QStringLiteral("demo2"));
    auto me = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
    // makeGroup is not used because it waits until the device lists the group, and here the device
    // must not know it before the invitation. The group starts with its owner alone.
    const auto made = owner->post(QStringLiteral("api/group/createGroupChat"),
                                  {{"gName", QStringLiteral("邀请群")},
                                   {"members", QStringLiteral(R"([{"userUid":"%1"}])").arg(owner->uid())}});
    ASSERT_TRUE(made.ok);
    const QString gid = made.data.toMap().value("gId").toString();
    ASSERT_FALSE(listed(gid));
    ASSERT_TRUE(owner->post(QStringLiteral("api/group/groupMembersList"), {{"groupId", gid}, {"membersList", me->uid()}}).ok);
    // Nothing on the device asked for this group; the entry has to come from the server's notice
    // of the invitation.
    ASSERT_TRUE(testsupport::waitUntil([&] { return listed(gid); }, 20000));
    ASSERT_TRUE(owner->post(QStringLiteral("api/group/deleteMember"), {{"groupId", gid}, {"userUids", me->uid()}}).ok);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !listed(gid); }, 20000));
}

TEST_F(GroupManageLive, DemoOneLeavesThroughTheFooter) {
    signIn();
    auto owner = testsupport::DevUser::signIn(*server, QStringLiteral("demo2"));
    auto me = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
    const QString gid = makeGroup(*owner, {owner.get(), me.get()});
    pushOverGroupChat<BaseViewController>(gid, nullptr);
    // Declared before the footer because the observer writes to it by reference.
    QList<bool> observed;
    auto* footer = new GroupExitFooter(infoScreen, service(), account->qunProvider()->getGroupInfoByGid(gid),
                                       [&observed](bool b) { observed << b; });
    ASSERT_FALSE(footer->ownerFooter());
    footer->clickExitGroup();
    footer->confirmExit();
    // The second call marks the end of the whole leave, so the checks after it may look at the
    // list and the stack without waiting again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return observed.size() == 2; }, 20000));
    EXPECT_EQ(observed, (QList<bool>{true, false}));
    EXPECT_FALSE(listed(gid));
    // The stack was three deep (root, chat, information); leaving removes the chat as well, since
    // its group is gone for this user.
    EXPECT_EQ(stack.nav->depth(), 1);
    EXPECT_FALSE(groupsOf(*me).contains(gid));
    // The leave must take out demo1 alone; the group goes on for its owner.
    EXPECT_TRUE(groupsOf(*owner).contains(gid));
}

}  // namespace
