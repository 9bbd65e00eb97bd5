// The group information screen headless: the sections of each role and of records whose role and
// owner disagree, the rebuild after a role change, what a tap on each row opens (by its title), the
// owner look-up one at a time, the results editors hand back, the exact bodies of the switches
// and the interval (and that a refusal changes nothing), and every way the avatar change can fail.
#include "FakeGroupInfoService.h"

#include "FakeQunService.h"
#include "groups/GroupsScreens.h"
#include "groups/info/QunViewinfoViewController.h"
#include "server/HeadHelper.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace groups;
using groupstest::FakeGroupInfoService;
using groupstest::FakeQunService;

namespace {

// The uid the cases treat as the user's own. Role "0" is accepted only with this owner, and roles
// "1" and "2" are rejected with it, so the choice of owner decides whether a record is believed.
const QString kMe = QStringLiteral("100001");

// Writes the name of each call to a list that belongs to the fixture, so the calls can still be
// read after the screen has dropped the picker. The list pointer is borrowed, never freed here.
class FakePicker : public MLImagePickerWrapper {
public:
    QStringList* calls;
    explicit FakePicker(QStringList* c) : calls(c) {}
    void takePhoto() override { *calls << "takePhoto"; }
    void takeVideo() override { *calls << "takeVideo"; }
    void takeAlbum(int) override { *calls << "takeAlbum"; }
    void takeAlbumVideo() override { *calls << "takeAlbumVideo"; }
    void setAllowPickingGif(bool) override {}
    bool allowPickingGif() const override { return false; }
    bool enableCrop() const override { return true; }
};

// Role and owner are set independently, so a case can build a record in which they contradict each
// other. The permissions all start on and the interval at "0"; a test that needs another state
// changes the record before show(). The screen keeps the same record, so later changes through the
// returned pointer reach it too.
GroupEntityPtr groupWithRole(const QString& role, const QString& owner) {
    auto g = FakeQunService::group(QStringLiteral("5001"), QStringLiteral("周末徒步"), owner);
    g->role = role;
    g->viewUserInfoPermission = true;
    g->inviteUserPermission = true;
    g->addUserPermission = true;
    g->delaySendMsgPermission = QStringLiteral("0");
    return g;
}

class GroupInfoScreen : public ::testing::Test {
protected:
    GroupInfoScreen() {
        auto parts = std::make_shared<GroupInfoParts>();
        parts->footer = [this](QunViewinfoViewController* s) {
            ++footersMade;
            footerRoles << s->roleFlag();
            return QunViewinfoViewController::Part{new QObject, QUrl()};
        };
        stack.services.set<GroupInfoParts>(parts);
    }

    // Puts a root screen below the one under test, so leaving it has somewhere to go back to. The
    // window is shared by all calls within a test, and its toasts with it. Tests use the returned
    // pointer only until the next show().
    QunViewinfoViewController* show(const GroupEntityPtr& group, std::function<void(bool)> exit = nullptr) {
        stack.window = &window;
        stack.show(new PlaceholderViewController(QStringLiteral("Root")));
        Routes::GroupInfoArgs args{group, std::move(exit)};
        auto* screen = new QunViewinfoViewController(service, args);
        // Set before the push, so choosing an entry of the avatar sheet reaches the recording
        // picker instead of a real camera or album.
        screen->setPickerMaker([this](QunViewinfoViewController*) { return std::make_unique<FakePicker>(&pickerCalls); });
        stack.nav->pushViewController(screen, false);
        return screen;
    }
    // Gives the index over all sections together, which is what didSelectRow and switchClicked
    // take. For example, "本群公告" is row 6 for a member (after six rows) but row 12 for an
    // administrator (after twelve).
    static int rowIndex(QunViewinfoViewController* s, const QString& title) { return s->rows()->indexOf(title); }
    // The title must be among the current rows, because the result of find is dereferenced
    // directly. Fetch the row again after anything that may rebuild the list instead of keeping
    // the reference.
    static const QunViewInfoCell& row(QunViewinfoViewController* s, const QString& title) {
        return *s->rows()->find(title);
    }
    void tap(QunViewinfoViewController* s, const QString& title) { s->didSelectRow(rowIndex(s, title)); }
    void flip(QunViewinfoViewController* s, const QString& title) { s->switchClicked(rowIndex(s, title)); }
    QStringList toasts() const { return window.toast()->texts(); }

    std::shared_ptr<FakeGroupInfoService> service = std::make_shared<FakeGroupInfoService>();
    // Keeps the arguments of each opened route, so a test can check what a row asked for without
    // building the real target screen. Counts run on through the whole test, which is why looping
    // cases compare with the count taken beforehand.
    testsupport::RouteRecorder<Routes::GroupInfoEdit, Routes::GroupNotice, Routes::GroupMembers, Routes::FriendInfo,
                               Routes::GroupNickNameEdit, Routes::GroupChat, Routes::GroupMute>
        screens;
    // Declared before the stack, which holds its address: members are destroyed in reverse order,
    // so the window outlives the stack.
    UIWindow window;
    testsupport::ScreenStack stack;
    int footersMade = 0;
    // One entry per footer, in the order made. A member promoted to administrator gives {2, 1}.
    QList<int> footerRoles;
    QStringList pickerCalls;
};

// ---- roles ----

TEST_F(GroupInfoScreen, SectionsFollowTheRoleAndFailClosedOnARecordThatDisagrees) {
    // The six rows every accepted role gets, in drawing order. The next list holds the rows only
    // an owner or administrator gets. The owner then has 6 + 6 + 1 + 1 = 14 rows, an administrator
    // 13 and a member 7.
    const QStringList a{"群名称", "群头像", "群主", "群二维码", "我的群昵称", "新消息提醒"};
    const QStringList b{"禁言", "全体禁言", "开放互加好友", "查看群成员资料", "开放邀请成员", "发言间隔限制"};
    struct Case {
        const char* name;
        QString role;
        QString owner;
        // The role the screen acts on, not the one the record claims. It is -1 when the role is
        // missing or unknown, and also when role and owner disagree: role "0" with owner "200"
        // gives -1, as does role "1" with the user as owner.
        int flag;
        QList<QStringList> sections;
        bool footer;
    } cases[] = {
        {"owner", "0", kMe, 0, {a, b, {"本群公告"}, {"指定管理员"}}, true},
        {"administrator", "1", "200", 1, {a, b, {"本群公告"}}, true},
        {"member", "2", "200", 2, {a, {"本群公告"}}, true},
        {"role 3", "3", "200", -1, {}, false},
        {"no role", "", "200", -1, {}, false},
        {"owner role in someone else's group", "0", "200", -1, {}, false},
        {"administrator role in one's own group", "1", kMe, -1, {}, false},
        {"member role in one's own group", "2", kMe, -1, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves all cases, so the count restarts here; otherwise the second case
        // would see the first one's footer as well.
        footersMade = 0;
        auto* s = show(groupWithRole(c.role, c.owner));
        EXPECT_EQ(s->roleFlag(), c.flag);
        EXPECT_EQ(s->sectionCount(), c.sections.size());
        EXPECT_EQ(s->dataList(), c.sections);
        int rows = 0;
        for (const QStringList& sec : c.sections) rows += sec.size();
        EXPECT_EQ(s->rows()->count(), rows);
        EXPECT_EQ(footersMade, c.footer ? 1 : 0);
        EXPECT_EQ(s->footer() != nullptr, c.footer);
        // An untrusted record offers nothing to tap.
        if (c.flag < 0) {
            // With no rows, even index 0 is out of range. Both entry points must ignore it rather
            // than look up a row or send a request.
            s->didSelectRow(0);
            s->switchClicked(0);
            EXPECT_TRUE(service->log->isEmpty());
        }
    }
}

TEST_F(GroupInfoScreen, RowsDrawAsTheirTitlesSay) {
    auto g = groupWithRole("0", kMe);
    g->g_owner_name = "Demo One";
    // Both flags run opposite to their switches. A muted group shows its notification switch off,
    // and a false groupBannedState, meaning nobody may speak, shows mute-everyone on.
    g->mute = true;
    g->groupBannedState = false;
    g->delaySendMsgPermission = "30";
    g->groupAvatarVersion = "1700000000123";
    // Only white space, so it has to count as no notice: the row draws the fixed hint text instead
    // of an apparently empty line.
    g->g_notice = "  \n ";
    auto* s = show(g);
    EXPECT_EQ(s->title(), "查看群信息");
    EXPECT_EQ(row(s, "群名称").info, "周末徒步");
    EXPECT_TRUE(row(s, "群名称").showArrow);
    const auto& avatar = row(s, "群头像");
    EXPECT_EQ(avatar.height, 80);
    EXPECT_TRUE(avatar.showHead);
    EXPECT_FALSE(avatar.showArrow);
    EXPECT_TRUE(avatar.info.isEmpty());
    // The group's own version, not the user's.
    EXPECT_TRUE(avatar.avatar.startsWith("image://avatar/group/5001?v=1700000000123")) << avatar.avatar.toStdString();
    // The QR code row takes no space yet stays in the list, so it still counts in the row indexes:
    // "我的群昵称" after it is row 4, not row 3.
    EXPECT_EQ(row(s, "群二维码").height, 0);
    EXPECT_EQ(row(s, "我的群昵称").info, "Demo One");
    EXPECT_FALSE(row(s, "新消息提醒").switchOn);  // muted
    EXPECT_TRUE(row(s, "全体禁言").switchOn);     // everyone muted
    EXPECT_EQ(row(s, "发言间隔限制").info, "30");
    EXPECT_TRUE(row(s, "本群公告").notice);
    EXPECT_EQ(row(s, "本群公告").height, 65);
    EXPECT_EQ(row(s, "本群公告").noticeText, "还没有设置群公告，群主和管理员可点击进行设置！");
    // The first row of a section carries the gap that sets it off from what is above. The very
    // first row has it too, except in the case of the next test.
    EXPECT_EQ(row(s, "禁言").gapAbove, 10);
    EXPECT_EQ(row(s, "群名称").gapAbove, 10);
}

TEST_F(GroupInfoScreen, AMemberWhoMayNeitherSeeNorInviteMembersHasNoGapAtTheTop) {
    auto g = groupWithRole("2", "200");
    // The helper turns both permissions on, so both are switched off here. With neither of them,
    // the member's first row moves up to the top, with gap 0 instead of 10.
    g->viewUserInfoPermission = false;
    g->inviteUserPermission = false;
    auto* s = show(g);
    EXPECT_EQ(row(s, "群名称").gapAbove, 0);
}

TEST_F(GroupInfoScreen, ARoleChangeRebuildsRowsFooterAndDispatch) {
    // The screen holds this same record, so the assignments below act like changes that arrive
    // while it is open. They take effect when viewWillAppear or refreshDatas reads the record
    // again.
    auto g = groupWithRole("2", "200");
    auto* s = show(g);
    ASSERT_EQ(s->sectionCount(), 2);
    tap(s, "群头像");
    EXPECT_FALSE(s->sheetOpen());  // a member's avatar row does nothing
    int roleSignals = 0;
    // Connected after show(), so the first build is not counted and exactly one signal is expected
    // for the change from member to administrator.
    QObject::connect(s, &QunViewinfoViewController::roleChanged, [&] { ++roleSignals; });

    g->role = "1";  // appointed administrator meanwhile
    s->viewWillAppear();
    EXPECT_EQ(s->roleFlag(), 1);
    EXPECT_EQ(s->sectionCount(), 3);
    EXPECT_EQ(roleSignals, 1);
    // One footer came from show() and one from the role change. The later viewWillAppear with an
    // unchanged role must not add a third.
    EXPECT_EQ(footersMade, 2);
    EXPECT_EQ(footerRoles, (QList<int>{2, 1}));
    EXPECT_TRUE(s->rows()->contains("全体禁言"));
    tap(s, "群头像");
    EXPECT_TRUE(s->sheetOpen());
    s->sheetCancelled();

    // The same role again: the footer stays.
    s->viewWillAppear();
    EXPECT_EQ(footersMade, 2);

    // Made owner by a transfer, the record names the user as owner.
    g->role = "0";
    // Needed together with the new role and before the refresh. Role "0" with owner "200" would be
    // taken as a contradiction, and the screen would empty itself instead of gaining the fourth
    // section.
    g->g_owner_user_uid = kMe;
    s->refreshDatas();
    EXPECT_EQ(s->sectionCount(), 4);
    EXPECT_EQ(footerRoles.last(), 0);
    tap(s, "指定管理员");
    ASSERT_EQ(screens.count<Routes::GroupMembers>(), 1u);
    EXPECT_EQ(screens.last<Routes::GroupMembers>().usedFor, 6);
    EXPECT_EQ(screens.last<Routes::GroupMembers>().gid, "5001");

    // A record that turns inconsistent closes everything.
    g->g_owner_user_uid = "200";
    s->refreshDatas();
    EXPECT_EQ(s->sectionCount(), 0);
    EXPECT_EQ(s->rows()->count(), 0);
    EXPECT_EQ(s->footer(), nullptr);
}

// ---- taps ----

TEST_F(GroupInfoScreen, OnlyTheOwnerRenames) {
    auto* admin = show(groupWithRole("1", "200"));
    tap(admin, "群名称");
    EXPECT_EQ(screens.count<Routes::GroupInfoEdit>(), 0u);
    // Compared as the whole list, and before the next show(), because later screens add their
    // toasts to the same window.
    EXPECT_EQ(toasts(), QStringList{"只有群主可以修改群名称!"});

    auto* member = show(groupWithRole("2", "200"));
    tap(member, "群名称");
    EXPECT_EQ(screens.count<Routes::GroupInfoEdit>(), 0u);

    auto* owner = show(groupWithRole("0", kMe));
    tap(owner, "群名称");
    ASSERT_EQ(screens.count<Routes::GroupInfoEdit>(), 1u);
    // The editor is shared by several rows and told apart by changeType: 0 for the name here, 2
    // for the notice in the next test.
    EXPECT_EQ(screens.last<Routes::GroupInfoEdit>().changeType, 0);
    // The editor receives the very record the screen holds, so the two work on one object.
    EXPECT_EQ(screens.last<Routes::GroupInfoEdit>().groupInfo, owner->group());
}

TEST_F(GroupInfoScreen, TheNoticeRowByRole) {
    struct Case {
        const char* name;
        QString role;
        // The uid of whoever last changed the notice. For a member, an empty value, blanks and the
        // literal text "(null)" all mean nobody did, so the tap ends in a toast. With "200" the
        // notice opens for reading. An administrator gets the editor either way.
        QString editor;
        bool notice;
        bool editorOpens;
    } cases[] = {
        {"member, nobody edited", "2", "", false, false},
        {"member, editor (null)", "2", "(null)", false, false},
        {"member, editor blank", "2", "  ", false, false},
        {"member, edited", "2", "200", true, false},
        {"administrator", "1", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the toast of the case before. Without this, the check for the toast further
        // down could pass on an old text.
        window.toast()->removeToast();
        const auto notices = screens.count<Routes::GroupNotice>();
        const auto editors = screens.count<Routes::GroupInfoEdit>();
        auto g = groupWithRole(c.role, "200");
        g->g_notice_updateuid = c.editor;
        g->g_notice = "周六早上八点集合";
        auto* s = show(g);
        // The text is drawn whoever edited it. The editor's uid decides only what a tap does.
        EXPECT_EQ(row(s, "本群公告").noticeText, "周六早上八点集合");
        tap(s, "本群公告");
        EXPECT_EQ(screens.count<Routes::GroupNotice>(), notices + (c.notice ? 1 : 0));
        EXPECT_EQ(screens.count<Routes::GroupInfoEdit>(), editors + (c.editorOpens ? 1 : 0));
        if (!c.notice && !c.editorOpens) {
            EXPECT_TRUE(toasts().contains("只有群主和管理员可以编辑群公告!"));
        }
        if (c.editorOpens) {
            EXPECT_EQ(screens.last<Routes::GroupInfoEdit>().changeType, 2);
        }
    }
}

TEST_F(GroupInfoScreen, AnAnnouncedNoticeClosesTheScreenAndOtherResultsRefresh) {
    auto* s = show(groupWithRole("0", kMe));
    tap(s, "本群公告");
    ASSERT_EQ(screens.count<Routes::GroupInfoEdit>(), 1u);
    // Copied out so that it can be called after the editor has left the stack, as the real editor
    // hands its result back.
    const auto resultBack = screens.last<Routes::GroupInfoEdit>().resultBack;
    ASSERT_TRUE(resultBack);
    stack.nav->popViewControllerAnimated(false);  // the editor closed itself
    ASSERT_EQ(stack.nav->topViewController(), s);

    // The first argument tells which screen answers, the second is -1 for a real result. Answer 1
    // brings the new member count, which goes straight into the record.
    s->onViewControllerResultBack(1, -1, QStringLiteral("9"));
    EXPECT_EQ(s->group()->g_member_count, "9");
    s->onViewControllerResultBack(4, 0, QVariant());  // not a result
    EXPECT_EQ(stack.nav->topViewController(), s);
    // The same code 4 that was ignored with result 0 now closes the screen. It comes through the
    // editor's callback this time, which shows that the callback is wired to the screen's result
    // handling. Only the root remains.
    resultBack(4, -1);
    EXPECT_NE(stack.nav->topViewController(), s);
    EXPECT_EQ(stack.nav->depth(), 1);
}

TEST_F(GroupInfoScreen, LeavingPastTheChatDropsTheGroupChatFromTheStack) {
    // Built by hand because show() has no chat between the root and the information screen. The
    // stack is root, chat, information, so a depth of 1 after doBack means two screens went; an
    // ordinary step back would leave 2.
    stack.window = &window;
    stack.show(new PlaceholderViewController(QStringLiteral("Root")));
    ViewControllerFactory::goGroupChattingViewController(stack.nav.get(), "5001", "周末徒步");
    ASSERT_EQ(stack.nav->depth(), 2);
    auto* s = new QunViewinfoViewController(service, {groupWithRole("2", "200"), nullptr});
    stack.nav->pushViewController(s, false);
    s->doBack(false, true);
    EXPECT_EQ(stack.nav->depth(), 1);
}

TEST_F(GroupInfoScreen, TheOwnerIsLookedUpOneAtATime) {
    auto* s = show(groupWithRole("2", "200"));
    // Both taps come before any reply. The first sends the request and blocks the row, so the
    // second must not send another or later open the person twice.
    tap(s, "群主");
    tap(s, "群主");
    const auto calls = service->log->callsOf("personalInformation");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value("userUid"), "200");
    EXPECT_EQ(calls[0].value("groupId"), "5001");
    EXPECT_FALSE(s->canClickGroupOwner());
    // A null person is the failed look-up. It must release the row as a success does, or the owner
    // could not be looked up again while this screen is open.
    service->personDone(nullptr);  // failed: nothing opens, the row works again
    EXPECT_EQ(screens.count<Routes::FriendInfo>(), 0u);
    tap(s, "群主");
    auto owner = std::make_shared<RosterElementEntity>();
    owner->user_uid = "200";
    owner->addUserPermission = 1;
    service->personDone(owner);
    ASSERT_EQ(screens.count<Routes::FriendInfo>(), 1u);
    EXPECT_EQ(screens.last<Routes::FriendInfo>().datas, owner);
    EXPECT_FALSE(screens.last<Routes::FriendInfo>().canOpenChat);
    EXPECT_TRUE(screens.last<Routes::FriendInfo>().addFriend);
    EXPECT_TRUE(screens.last<Routes::FriendInfo>().isFromGroup);
}

TEST_F(GroupInfoScreen, TheNicknameAndMuteRowsOpenTheirScreens) {
    auto* s = show(groupWithRole("1", "200"));
    tap(s, "我的群昵称");
    ASSERT_EQ(screens.count<Routes::GroupNickNameEdit>(), 1u);
    EXPECT_EQ(screens.last<Routes::GroupNickNameEdit>().groupInfo, s->group());
    tap(s, "禁言");
    ASSERT_EQ(screens.count<Routes::GroupMute>(), 1u);
    EXPECT_EQ(screens.last<Routes::GroupMute>().gid, "5001");
    tap(s, "指定管理员");  // no such row for an administrator
    EXPECT_EQ(screens.count<Routes::GroupMembers>(), 0u);
}

// ---- switches and the interval ----

TEST_F(GroupInfoScreen, SwitchesAskTheServiceForTheNewState) {
    using P = GroupInfoService::Permission;
    // Each case sets the starting state, names the expected call and tests the new state. For
    // mute-everyone with groupBannedState true, members may speak and the switch is off. The flip
    // sends speaking = false, and groupBannedState becomes false only once the service accepts.
    struct Case {
        const char* title;
        std::function<void(GroupEntity&)> before;
        QString op;
        QVariantMap args;  // of the call, besides "gid"
        std::function<bool(const GroupEntity&)> changedAfter;
    } cases[] = {
        {"新消息提醒", [](GroupEntity& g) { g.mute = false; }, "setGroupMute", {{"mute", true}},
         [](const GroupEntity& g) { return g.mute; }},
        {"新消息提醒", [](GroupEntity& g) { g.mute = true; }, "setGroupMute", {{"mute", false}},
         [](const GroupEntity& g) { return !g.mute; }},
        {"全体禁言", [](GroupEntity& g) { g.groupBannedState = true; }, "setGroupSpeaking", {{"speaking", false}},
         [](const GroupEntity& g) { return !g.groupBannedState; }},
        {"全体禁言", [](GroupEntity& g) { g.groupBannedState = false; }, "setGroupSpeaking", {{"speaking", true}},
         [](const GroupEntity& g) { return g.groupBannedState; }},
        {"开放互加好友", [](GroupEntity& g) { g.addUserPermission = true; }, "setPermission",
         {{"which", int(P::AddFriends)}, {"on", false}}, [](const GroupEntity& g) { return !g.addUserPermission; }},
        {"查看群成员资料", [](GroupEntity& g) { g.viewUserInfoPermission = false; }, "setPermission",
         {{"which", int(P::ViewMembers)}, {"on", true}}, [](const GroupEntity& g) { return g.viewUserInfoPermission; }},
        {"开放邀请成员", [](GroupEntity& g) { g.inviteUserPermission = true; }, "setPermission",
         {{"which", int(P::InviteMembers)}, {"on", false}}, [](const GroupEntity& g) { return !g.inviteUserPermission; }},
    };
    // Every switch is tried both ways on a fresh record, since an accepted change alters the
    // record it was given.
    for (const bool accepted : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.title) + (accepted ? " accepted" : " refused"));
            service->log->clear();
            auto g = groupWithRole("0", kMe);
            c.before(*g);
            // A copy by value, taken before the screen sees the record, so later changes through g
            // do not reach it.
            const GroupEntity was = *g;
            auto* s = show(g);
            const bool shownBefore = row(s, c.title).switchOn;
            flip(s, c.title);
            ASSERT_EQ(service->log->ops(), QStringList{c.op});
            QVariantMap expected = c.args;
            // The expected map is the whole call, so an argument too many fails just like a
            // missing or wrong one.
            expected.insert("op", c.op);
            expected.insert("gid", "5001");
            EXPECT_EQ(service->log->callsOf(c.op).first(), expected);
            // Disabled while the request runs: a second tap sends nothing.
            EXPECT_FALSE(row(s, c.title).switchEnabled);
            flip(s, c.title);
            EXPECT_EQ(service->log->callsOf(c.op).size(), 1);
            service->complete(accepted);
            EXPECT_TRUE(row(s, c.title).switchEnabled);
            EXPECT_EQ(c.changedAfter(*g), accepted);
            // The switch follows the reply and not the tap: after a refusal it shows what it
            // showed before the flip.
            EXPECT_EQ(row(s, c.title).switchOn, accepted ? !shownBefore : shownBefore);
            if (!accepted) {
                EXPECT_EQ(g->mute, was.mute);
                EXPECT_EQ(g->groupBannedState, was.groupBannedState);
            }
        }
    }
}

TEST_F(GroupInfoScreen, AMemberCannotMuteEveryone) {
    auto* s = show(groupWithRole("2", "200"));
    // Called directly, because a member has no such row to tap. The handler must check the role
    // itself and not rely on the row being absent.
    s->banSwitchClick();
    EXPECT_TRUE(service->log->isEmpty());
    EXPECT_EQ(toasts(), QStringList{"只有群主和管理员可以禁言!"});
}

TEST_F(GroupInfoScreen, TheIntervalSheetSendsTheChosenSeconds) {
    auto* s = show(groupWithRole("1", "200"));
    tap(s, "发言间隔限制");
    ASSERT_TRUE(s->sheetOpen());
    EXPECT_EQ(s->sheetActions(),
              (QStringList{"无间隔", "间隔3秒", "间隔5秒", "间隔10秒", "间隔15秒", "间隔30秒", "间隔60秒"}));
    s->sheetCancelled();
    EXPECT_FALSE(s->sheetOpen());
    EXPECT_TRUE(service->log->isEmpty());

    tap(s, "发言间隔限制");
    // The index counts the sheet's entries from zero: 0 is no interval, 1 is 3 seconds, 2 is 5 and
    // 3 is 10, so the service is asked for "10".
    s->sheetChose(3);
    const auto calls = service->log->callsOf("setSendInterval");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value("seconds"), "10");
    EXPECT_EQ(calls[0].value("gid"), "5001");
    // While it runs the row neither opens the sheet nor sends again.
    EXPECT_FALSE(row(s, "发言间隔限制").switchEnabled);
    tap(s, "发言间隔限制");
    EXPECT_FALSE(s->sheetOpen());
    // Goes past the row and its disabled state. The running request must block the setter too, or
    // two intervals could be under way and the later reply would decide.
    s->setSendMsgInterval("60");
    EXPECT_EQ(service->log->callsOf("setSendInterval").size(), 1);
    service->complete(true);
    EXPECT_EQ(row(s, "发言间隔限制").info, "10");
    EXPECT_EQ(s->group()->delaySendMsgPermission, "10");

    tap(s, "发言间隔限制");
    // Entry 6 asks for 60 seconds. The service refuses, so the row keeps the "10" accepted before.
    s->sheetChose(6);
    service->complete(false);
    EXPECT_EQ(row(s, "发言间隔限制").info, "10");
}

// ---- the group avatar ----

TEST_F(GroupInfoScreen, TheAvatarSheetOpensThePicker) {
    auto* s = show(groupWithRole("1", "200"));
    tap(s, "群头像");
    ASSERT_TRUE(s->sheetOpen());
    EXPECT_EQ(s->sheetActions(), (QStringList{"拍照", "从手机相册选择"}));
    // Entry 1 is the album and entry 0 the camera. Neither picks a picture here, so nothing may
    // reach the service.
    s->sheetChose(1);
    EXPECT_EQ(pickerCalls, QStringList{"takeAlbum"});
    tap(s, "群头像");
    s->sheetChose(0);
    EXPECT_EQ(pickerCalls, (QStringList{"takeAlbum", "takePhoto"}));
    tap(s, "群头像");
    s->sheetCancelled();
    EXPECT_EQ(pickerCalls.size(), 2);
    EXPECT_TRUE(service->log->isEmpty());
}

TEST_F(GroupInfoScreen, AvatarFailuresStopWhereTheyHappen) {
    QImage picture(800, 800, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // Listed in the order the steps happen, and the checks below depend on it: from UploadFails
    // on, the upload has begun; from AddressRefused on, it has returned an address. A new stop
    // must go in at its proper place.
    enum Stop { NoImage, NotPrepared, UploadFails, MissingAddress, AddressRefused, Stored };
    struct Case {
        const char* name;
        Stop stop;
        QStringList ops;
        QString lastToast;
    } cases[] = {
        {"no picture", NoImage, {}, "头像选择失败!"},
        {"not prepared", NotPrepared, {"prepareGroupAvatar"}, "要上传的头像文件准备失败，本次上传不能继续！"},
        {"upload fails", UploadFails, {"prepareGroupAvatar", "uploadGroupAvatar"}, "头像上传失败，可能是您的网络不稳定！"},
        {"reply without an address", MissingAddress, {"prepareGroupAvatar", "uploadGroupAvatar"}, "保存失败，请稍后再试！"},
        {"address refused", AddressRefused, {"prepareGroupAvatar", "uploadGroupAvatar", "storeGroupAvatar"},
         "保存失败，请稍后再试！"},
        {"stored", Stored, {"prepareGroupAvatar", "uploadGroupAvatar", "storeGroupAvatar"}, "上传成功"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service->log->clear();
        while (!window.toast()->texts().isEmpty()) window.toast()->removeToast();
        // No name makes the preparation fail, which has to end the run before any upload. The
        // NoImage case does not get as far as asking for one.
        service->preparedName = c.stop == NotPrepared ? std::nullopt : std::optional<QString>("5001_abc.jpg");
        auto g = groupWithRole("0", kMe);
        // A recognisable old version. It must survive every failure and give way to the upload's
        // time stamp only when the address has been stored.
        g->groupAvatarVersion = "7";
        auto* s = show(g);
        // Enters where the picker hands over its result; a null image stands for a picture that
        // could not be read.
        s->processImagePickerComplete(c.stop == NoImage ? QImage() : picture, MLImagePickerWrapper::kTagAlbum);
        if (c.stop >= UploadFails) {
            // The upload HUD shows; no success yet.
            EXPECT_TRUE(toasts().contains("头像上传中.."));
            EXPECT_FALSE(toasts().contains("上传成功"));
        }
        if (c.stop == UploadFails) service->uploadFailed();
        // The upload itself succeeds and brings a time stamp, but without an address there is
        // nothing to store. The list of calls must therefore end at uploadGroupAvatar.
        if (c.stop == MissingAddress) service->uploadOk("", "1700000000999");
        if (c.stop >= AddressRefused) {
            service->uploadOk("http://127.0.0.1:1/download/ab/5001_abc.jpg", "1700000000999");
            ASSERT_EQ(service->log->callsOf("storeGroupAvatar").size(), 1);
            const auto call = service->log->callsOf("storeGroupAvatar").first();
            EXPECT_EQ(call.value("fileUrl"), "http://127.0.0.1:1/download/ab/5001_abc.jpg");
            EXPECT_EQ(call.value("version"), "1700000000999");
            EXPECT_EQ(call.value("gid"), "5001");
            // Not a success until the address is stored.
            EXPECT_FALSE(toasts().contains("上传成功"));
            service->updateDone(c.stop == Stored);
        }
        EXPECT_EQ(service->log->ops(), c.ops);
        ASSERT_FALSE(toasts().isEmpty());
        EXPECT_EQ(toasts().last(), c.lastToast);
        EXPECT_FALSE(toasts().contains("头像上传中.."));  // the HUD went
        EXPECT_EQ(g->groupAvatarVersion, c.stop == Stored ? "1700000000999" : "7");
        if (c.stop == Stored) {
            // The version is part of the image address, so the row asks for a different address
            // than with version 7 and does not go on naming the old picture.
            EXPECT_TRUE(row(s, "群头像").avatar.startsWith("image://avatar/group/5001?v=1700000000999"));
        }
    }
}

TEST(GroupAvatarFile, AGroupIdEntersTheFileNameOnlyAsAPlainId) {
    HeadHelper head(TransferContext{});
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // Ids that could lead out of the directory or spoil a file name: separators, the parent
    // directory, a line break and nothing at all. The trailing line break matters because a
    // pattern ending in $ would accept it.
    for (const QString& bad : {QStringLiteral("../5001"), QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral("5001\n"), QString()}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(head.preparedAvatarForUpload(picture, bad).has_value());
    }
    const auto name = head.preparedAvatarForUpload(picture, QStringLiteral("5001"));
    ASSERT_TRUE(name.has_value());
    EXPECT_TRUE(name->startsWith("5001_"));
    EXPECT_TRUE(name->endsWith(".jpg"));
    // Reads back the file that was written. A missing or unreadable file gives a null image with
    // width 0, so the size checks catch that as well.
    const QImage written(HeadHelper::getUserAvatarSavedDirHasSlash() + *name);
    // 800 x 600 is reduced by 0.8 to 640 x 480, so the picture keeps its proportions.
    EXPECT_EQ(written.width(), 640);
    EXPECT_EQ(written.height(), 480);
}

}  // namespace
