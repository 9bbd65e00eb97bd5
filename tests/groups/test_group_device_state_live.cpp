// The group operations change the device's group record when the server's reply arrives, also
// when the user has left the screen before it: for each operation (the name, "my" nickname and
// notice edits, the switches and the interval of the information screen, inviting and removing
// members, handing the group on) the screen is opened over the signed-in account's services, the
// operation started, the screen popped and released, and then the group list and the groups
// table must show the change once the server has it.
#include "GroupsLiveSupport.h"

#include "engine/EngineFixture.h"
#include "groups/edit/EditGroupNickNameViewController.h"
#include "groups/edit/GroupEditService.h"
#include "groups/edit/QunMsgEditController.h"
#include "groups/info/GroupInfoService.h"
#include "groups/info/QunViewinfoViewController.h"
#include "groups/manage/GroupManageService.h"
#include "groups/manage/TransferGroupOwnerViewController.h"
#include "groups/members/GroupMemberPicker.h"
#include "groups/members/MemberService.h"
#include "server/HttpRestHelper.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "storage/GroupsListTable.h"
#include "support/DevUser.h"
#include "support/ScreenStack.h"

#include <QPointer>

using namespace groups;

namespace {

class GroupDeviceStateLive : public enginetest::EngineTest {
protected:
    // Opens the screen on the stack; `start` begins the operation; the screen then leaves the
    // stack and is released before any reply can arrive.
    template <class Screen>
    void startAndLeave(Screen* screen, const std::function<void(Screen*)>& start) {
        stack.nav->pushViewController(screen, false);
        start(screen);
        QPointer<BaseViewController> gone(screen);
        stack.nav->popToRootViewControllerAnimated(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(gone.isNull()) << "the screen is still there";
    }
    GroupEntityPtr listedGroup(const QString& gid) const { return account->qunProvider()->getGroupInfoByGid(gid); }
    GroupEntityPtr storedGroup(const QString& gid) {
        return onDb([&](MyDataBase& db) {
            for (const GroupEntityPtr& g : db.groupsListTable()->fetchGroupList())
                if (g->g_id == gid) return g;
            return GroupEntityPtr();
        });
    }
    // A group demo1 owns with demo2 and another friend; listed on the device.
    QString makeGroup() {
        me = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
        heir = testsupport::DevUser::signIn(*server, QStringLiteral("demo2"));
        third = groupslive::newUser(*server, QStringLiteral("state_third"), QStringLiteral("小三"));
        invitee = groupslive::newUser(*server, QStringLiteral("state_invitee"), QStringLiteral("小邀"));
        groupslive::befriend(*me, *third);
        groupslive::befriend(*me, *invitee);
        const auto made = me->post(QStringLiteral("api/group/createGroupChat"),
                                   {{"gName", QStringLiteral("状态测试群")},
                                    {"members", QStringLiteral(R"([{"userUid":"%1"},{"userUid":"%2"}])")
                                                    .arg(heir->uid(), third->uid())}});
        EXPECT_TRUE(made.ok);
        const QString gid = made.data.toMap().value("gId").toString();
        account->qunProvider()->refreshGroupsList(nullptr);
        EXPECT_TRUE(testsupport::waitUntil([&] { return listedGroup(gid) != nullptr; }, 20000));
        return gid;
    }

    UIWindow window;
    testsupport::ScreenStack stack;
    std::unique_ptr<testsupport::DevUser> me, heir, third, invitee;
};

TEST_F(GroupDeviceStateLive, EachOperationChangesTheDeviceAfterItsScreenHasGone) {
    signIn();
    const QString gid = makeGroup();
    ASSERT_TRUE(listedGroup(gid));
    ASSERT_EQ(listedGroup(gid)->role, "0");
    stack.window = &window;
    stack.show(new PlaceholderViewController(QStringLiteral("Root"), true));

    // A copy as a screen is opened with it: the device's record is not the screen's.
    const auto opened = [&] { return std::make_shared<GroupEntity>(*listedGroup(gid)); };
    const auto edit = [&](int type, const QString& text) {
        startAndLeave<QunMsgEditController>(
            new QunMsgEditController(GroupEditService::overAccount(account), {type, opened()}),
            [text](QunMsgEditController* s) {
                s->editText(text);
                s->doSave();
            });
    };
    const auto info = [&](const std::function<void(QunViewinfoViewController*)>& start) {
        startAndLeave<QunViewinfoViewController>(
            new QunViewinfoViewController(GroupInfoService::overAccount(account), {opened(), nullptr}), start);
    };
    const auto pick = [&](GroupMemberPicker* screen, const QString& uid) {
        startAndLeave<GroupMemberPicker>(screen, [uid](GroupMemberPicker* s) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return s->candidates()->indexOf(uid) >= 0; }, 20000));
            s->selectCandidate(uid);
            s->done();
        });
    };

    struct Case {
        const char* name;
        std::function<void()> start;
        std::function<bool(const GroupEntity&)> done;  // on the listed record and the stored row
        bool stored = true;                            // the groups table keeps the field
    };
    const QString demo2 = heir->uid();
    // The group list carries no permissions; the whole record comes with the creation notice's
    // fetch, which may land at any time. Let the device hold the whole record first, so that each
    // case below sees only its own change.
    const auto fetched = std::make_shared<bool>(false);
    account->qunProvider()->queryGroupInfoToServer(gid, [fetched](bool, GroupEntityPtr) { *fetched = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return *fetched; }, 20000));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const GroupEntityPtr g = listedGroup(gid);
            return g->addUserPermission && g->viewUserInfoPermission && g->inviteUserPermission;
        },
        20000));
    // The permissions as the new group has them: each switch turns its own over.
    const GroupEntity fresh = *listedGroup(gid);
    const Case cases[] = {
        {"the name", [&] { edit(QunMsgEditController::kName, QStringLiteral("改过的群名")); },
         [](const GroupEntity& g) { return g.g_name == QStringLiteral("改过的群名"); }},
        {"my nickname (the information screen's editor)",
         [&] {
             startAndLeave<EditGroupNickNameViewController>(
                 new EditGroupNickNameViewController(GroupEditService::overAccount(account), {opened()}),
                 [](EditGroupNickNameViewController* s) {
                     s->editText(QStringLiteral("群里的我"));
                     s->doSaveForNicknameInGroup();
                 });
         },
         [](const GroupEntity& g) { return g.nickname_ingroup == QStringLiteral("群里的我"); }},
        {"my nickname (the edit screen)", [&] { edit(QunMsgEditController::kNickname, QStringLiteral("又改了")); },
         [](const GroupEntity& g) { return g.nickname_ingroup == QStringLiteral("又改了"); }},
        {"the notice", [&] { edit(QunMsgEditController::kNotice, QStringLiteral("周六八点集合")); },
         [&](const GroupEntity& g) {
             return g.g_notice == QStringLiteral("周六八点集合") && g.g_notice_updateuid == demo1.uid &&
                    !g.g_notice_updatetime.isEmpty();
         }},
        {"do not disturb", [&] { info([](QunViewinfoViewController* s) { s->switchClick(); }); },
         [](const GroupEntity& g) { return g.mute; }},
        {"everyone muted", [&] { info([](QunViewinfoViewController* s) { s->banSwitchClick(); }); },
         [](const GroupEntity& g) { return !g.groupBannedState; }},
        {"members add each other",
         [&] { info([](QunViewinfoViewController* s) { s->addUserPermissionClick(); }); },
         [&](const GroupEntity& g) { return g.addUserPermission != fresh.addUserPermission; }, false},
        {"members see members",
         [&] { info([](QunViewinfoViewController* s) { s->viewUserInfoPermissionClick(); }); },
         [&](const GroupEntity& g) { return g.viewUserInfoPermission != fresh.viewUserInfoPermission; }, false},
        {"members invite",
         [&] { info([](QunViewinfoViewController* s) { s->inviteUserPermissionClick(); }); },
         [&](const GroupEntity& g) { return g.inviteUserPermission != fresh.inviteUserPermission; }, false},
        {"the speaking interval",
         [&] { info([](QunViewinfoViewController* s) { s->setSendMsgInterval(QStringLiteral("10")); }); },
         [](const GroupEntity& g) { return g.delaySendMsgPermission == QStringLiteral("10"); }, false},
        {"an invitation",
         [&] {
             pick(new GroupAddMemberViewController(MemberService::overAccount(account), {opened()}), invitee->uid());
         },
         [](const GroupEntity& g) { return g.g_member_count == QStringLiteral("4"); }},
        {"a removal",
         [&] {
             pick(new GroupRemoveMemberViewController(MemberService::overAccount(account), {opened()}),
                  invitee->uid());
         },
         [](const GroupEntity& g) { return g.g_member_count == QStringLiteral("3"); }},
        {"handing the group on",
         [&] {
             startAndLeave<TransferGroupOwnerViewController>(
                 new TransferGroupOwnerViewController(GroupManageService::overAccount(account), gid),
                 [&](TransferGroupOwnerViewController* s) {
                     ASSERT_TRUE(testsupport::waitUntil([&] { return s->rows()->indexOf(demo2) >= 0; }, 20000));
                     s->selectMember(demo2);
                     s->confirmTransfer();
                 });
         },
         [&](const GroupEntity& g) { return g.g_owner_user_uid == demo2 && g.role == QStringLiteral("2"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a record where its change is not there yet.
        ASSERT_FALSE(c.done(*listedGroup(gid)));
        c.start();
        EXPECT_TRUE(testsupport::waitUntil([&] { return c.done(*listedGroup(gid)); }, 20000));
        if (c.stored) {
            const GroupEntityPtr row = storedGroup(gid);
            ASSERT_TRUE(row);
            EXPECT_TRUE(c.done(*row));
        }
    }
    // The server has what the device shows.
    const auto reply =
        heir->post(QStringLiteral("api/group/groupInformation"), {{"groupId", gid}, {"userUid", heir->uid()}});
    ASSERT_TRUE(reply.ok);
    const GroupEntityPtr onServer = HttpRestHelper::groupFromReply(reply.data);
    ASSERT_TRUE(onServer);
    EXPECT_EQ(onServer->g_name, QStringLiteral("改过的群名"));
    EXPECT_EQ(onServer->g_notice, QStringLiteral("周六八点集合"));
    EXPECT_EQ(onServer->g_owner_user_uid, demo2);
    EXPECT_FALSE(onServer->groupBannedState);  // everyone muted
    EXPECT_NE(onServer->addUserPermission, fresh.addUserPermission);
    EXPECT_NE(onServer->viewUserInfoPermission, fresh.viewUserInfoPermission);
    EXPECT_NE(onServer->inviteUserPermission, fresh.inviteUserPermission);
    EXPECT_EQ(onServer->delaySendMsgPermission, QStringLiteral("10"));
    EXPECT_EQ(onServer->g_member_count, QStringLiteral("3"));
}

}  // namespace
