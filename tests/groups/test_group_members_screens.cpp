// The member list and pickers, the all-members grid and the invite and remove pickers against a
// recording service: the row cell's badge line, the rows by use, the "所有人" entry, the mention
// hand-over, the administrator toggle (owner and own rows inert, one request per member), the
// grid's tiles by role, the invite and remove requests, the member count never below 1, and the
// signed-in user left out of the remove list.
#include "FakeMemberService.h"

#include "groups/GroupsScreens.h"
#include "groups/members/GroupAllMemController.h"
#include "groups/members/GroupMemberPicker.h"
#include "groups/members/QunMemController.h"
#include "groups/members/QunsMemTableCell.h"
#include "shell/navigation/GroupMemberViewDelegate.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "ui/UIWindow.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/GroupsRoutes.h"

#include <gtest/gtest.h>

using namespace groups;
using groupstest::FakeMemberService;

namespace {

class MentionSink : public QObject, public GroupMemberViewDelegate {
    Q_OBJECT
    Q_INTERFACES(GroupMemberViewDelegate)
public:
    void awokeFriendModel(const GroupMemberEntity& member) override { chosen.append(member); }
    QList<GroupMemberEntity> chosen;
};

// The uids come in row order, so comparing them with a list checks the order as well as the
// content.
QStringList uidsOf(const MemberRowModel& model) {
    QStringList out;
    for (const MemberRow& r : model.rows()) out << r.uid;
    return out;
}

// ---- the row cell ----

TEST(MemberRowCell, TheBadgesAfterTheOwnerBadgeMoveByItsWidth) {
    QunsMemTableCell cell;
    EXPECT_EQ(cell.ownerWidth(), 18) << "before the first call";
    // The argument says hidden, so true removes the badge. Without it the next badge starts at 6;
    // with it, at 6 + 29 = 35.
    cell.hiddenViewGroupOwnerFlag(true);
    EXPECT_EQ(cell.afterOwnerX(), 6);
    cell.hiddenViewGroupOwnerFlag(false);
    EXPECT_EQ(cell.afterOwnerX(), 35);
    cell.hiddenViewIsMyselfFlag(true);
    EXPECT_EQ(cell.myselfWidth(), 0);
    cell.hiddenViewIsMyselfFlag(false);
    EXPECT_EQ(cell.myselfWidth(), 18);
    // A new row starts with these three badges on, so building a row has to switch off the ones
    // that do not apply.
    const MemberRow fresh;
    EXPECT_TRUE(fresh.ownerShown && fresh.ordinaryShown && fresh.myselfShown);
    EXPECT_FALSE(fresh.mutedShown || fresh.adminShown);
}

// As the cases use them, usedFor 5 is the mention picker and 6 the administrator setting, and the
// roles are "0" owner, "1" administrator and "2" ordinary member. The four flags are the badges
// expected to show.
struct RowCase {
    const char* name;
    int usedFor;
    QString uid;
    QString role;
    bool owner, ordinary, myself, admin;
};

TEST(MemberRowCell, WhatARowShowsByUseAndRole) {
    // Owner "1", signed-in user "2".
    const RowCase cases[] = {
        {"mention: the owner", 5, "1", "0", true, false, false, false},
        {"mention: an administrator", 5, "3", "1", false, false, false, false},
        {"mention: oneself", 5, "2", "2", false, false, true, false},
        {"admins: the owner", 6, "1", "0", true, false, false, false},
        {"admins: an administrator", 6, "3", "1", false, false, false, true},
        {"admins: an ordinary member", 6, "4", "2", false, true, false, false},
        {"admins: oneself, ordinary", 6, "2", "2", false, true, true, false},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = FakeMemberService::member(c.uid, "n", c.role);
        // The mention use shows neither the administrator nor the ordinary badge, so user 3 with
        // role "1" has no badge there but gets the administrator one under use 6.
        const MemberRow row = QunMemController::rowFor(*m, c.usedFor, "1", "2", 5);
        EXPECT_EQ(row.ownerShown, c.owner);
        EXPECT_EQ(row.ordinaryShown, c.ordinary);
        EXPECT_EQ(row.myselfShown, c.myself);
        EXPECT_EQ(row.adminShown, c.admin);
        EXPECT_FALSE(row.mutedShown);
        EXPECT_FALSE(row.checkShown);
        // The cell built from the row must agree with it: 29 wide with the owner badge, 0 without.
        // The 18 of an untouched cell must not survive.
        EXPECT_EQ(QunsMemTableCell::of(row).ownerWidth(), c.owner ? 29 : 0);
    }
    // A group nickname of nothing but spaces counts as missing, and the row falls back to the
    // member's own nickname.
    auto spaces = FakeMemberService::member("9", "Nick");
    spaces->nickname_ingroup = "   ";
    EXPECT_EQ(QunMemController::rowFor(*spaces, 5, "1", "2", 0).name, "Nick");
    spaces->nickname_ingroup = "群昵称";
    EXPECT_EQ(QunMemController::rowFor(*spaces, 5, "1", "2", 0).name, "群昵称");
}

// ---- the member list ----

class MemberScreens : public ::testing::Test {
protected:
    // The default setup has user 2 signed in to group g1, which belongs to user 1 and records a
    // count of 3, although its role field is "0", the owner's. Tests that need a real owner switch
    // the signed-in user to "1".
    MemberScreens() {
        groups::registerQmlTypes();
        stack.window = &window;
        service->me.user_uid = "2";
        service->me.nickname = "Me";
        service->groups = {FakeMemberService::group("g1", "1", "0", "3")};
    }
    // A placeholder lies under the screen, so a stack of two means the screen is still open and a
    // stack of one means it closed itself. The first page is requested by the time this returns,
    // so the service has to be prepared before the call.
    template <class Screen>
    Screen* push(Screen* screen) {
        stack.show(new PlaceholderViewController(QStringLiteral("GroupTalkController"), true));
        stack.nav->pushViewController(screen, false);
        return screen;
    }
    // The first three members are fixed and the rest are ordinary, so user k sits at index k - 1.
    // Values of n below 3 still give three members.
    void fillMembers(int n) {
        service->members = {FakeMemberService::member("1", "Owner", "0"), FakeMemberService::member("2", "Me", "2"),
                            FakeMemberService::member("3", "Admin", "1")};
        for (int i = 4; i <= n; ++i) service->members.append(FakeMemberService::member(QString::number(i), "m"));
    }

    // The stack keeps a pointer to the window, so the window is declared first and destroyed after
    // it.
    UIWindow window;
    testsupport::ScreenStack stack;
    std::shared_ptr<FakeMemberService> service = std::make_shared<FakeMemberService>();
};

TEST_F(MemberScreens, TheMentionPickerStartsWithEveryoneAndHandsTheChoiceBack) {
    fillMembers(3);
    MentionSink sink;
    auto* screen = push(new QunMemController(service, {5, "g1", false, &sink}));
    EXPECT_EQ(screen->title(), "@群成员");
    // The entry for everyone is a row of its own with uid "-1", placed ahead of the members the
    // service returned.
    EXPECT_EQ(uidsOf(*screen->members()), (QStringList{"-1", "1", "2", "3"}));
    EXPECT_EQ(screen->members()->at(0).name, "所有人");
    EXPECT_EQ(service->memberPages.first().size, 20);
    EXPECT_TRUE(service->memberPages.first().viewPermission);
    EXPECT_EQ(screen->footerState(), int(FooterState::NoMoreData));
    // Choosing everyone builds a member with the special uid and the group's id, so the receiver
    // handles it through the same call as a real person.
    screen->selectMember("-1");
    ASSERT_EQ(sink.chosen.size(), 1);
    EXPECT_EQ(sink.chosen.first().user_uid, GroupMemberViewDelegate::kEveryoneUid);
    EXPECT_EQ(sink.chosen.first().g_id, "g1");
    EXPECT_EQ(stack.nav->viewControllers().size(), 1) << "the picker closed";
}

TEST_F(MemberScreens, AFailedFirstLoadShowsTheEmptyHintWithoutEveryone) {
    service->failPages = true;
    auto* screen = push(new QunMemController(service, {5, "g1", false, nullptr}));
    // The entry for everyone is added when a page arrives, not when the screen opens, so a failed
    // first load leaves no rows at all and the hint is shown.
    EXPECT_TRUE(screen->emptyHintShown());
    EXPECT_EQ(window.toast()->texts(), QStringList{"数据加载失败！"});
    service->failPages = false;
    // The service has no members here, so this retry succeeds with an empty page. The one row for
    // everyone is enough to take the hint away.
    screen->loadMore();
    EXPECT_EQ(service->memberPages.last().page, 1) << "the same page again";
    EXPECT_FALSE(screen->emptyHintShown()) << "an empty page still brings 所有人";
}

TEST_F(MemberScreens, AMentionWithoutADelegateDoesNothing) {
    fillMembers(3);
    auto* screen = push(new QunMemController(service, {5, "g1", false, nullptr}));
    screen->selectMember("3");
    // With nobody to receive the choice the picker stays open: the placeholder and the picker are
    // both still on the stack.
    EXPECT_EQ(stack.nav->viewControllers().size(), 2);
}

TEST_F(MemberScreens, TheAdministratorSettingTogglesOrdinaryMembersOnly) {
    fillMembers(5);
    service->me.user_uid = "1";  // the owner
    auto* screen = push(new QunMemController(service, {6, "g1", true, nullptr}));
    EXPECT_EQ(screen->title(), "设置管理员");
    // The role sent is the new one, not the present one: member 4 goes from "2" to "1", and member
    // 3 below goes from "1" back to "2".
    screen->selectMember("4");
    ASSERT_EQ(service->administratorBodies.size(), 1);
    EXPECT_EQ(service->administratorBodies.first(),
              (QVariantMap{{"groupId", "g1"}, {"role", "1"}, {"userUid", "4"}}));
    EXPECT_EQ(screen->members()->at(screen->members()->indexOf("4")).adminShown, true);
    screen->selectMember("3");  // administrator back to ordinary
    EXPECT_EQ(service->administratorBodies.last().value("role"), "2");
    EXPECT_TRUE(screen->members()->at(screen->members()->indexOf("3")).ordinaryShown);
    // User 1 is both the owner and the signed-in user here, so the count stays at the two requests
    // made above.
    screen->selectMember("1");  // the owner, oneself
    EXPECT_EQ(service->administratorBodies.size(), 2) << "the owner's and one's own rows do nothing";
}

TEST_F(MemberScreens, OwnRowDoesNothingAndAChangeIsNotSentTwiceWhileItRuns) {
    fillMembers(5);
    auto* screen = push(new QunMemController(service, {6, "g1", true, nullptr}));
    screen->selectMember("2");  // oneself, an ordinary member here
    EXPECT_TRUE(service->administratorBodies.isEmpty());
    // From here the service keeps its replies, which leaves the first change for member 5 running
    // when the second tap comes.
    service->holdReplies = true;
    screen->selectMember("5");
    screen->selectMember("5");
    EXPECT_EQ(service->administratorBodies.size(), 1);
    // The held reply is given by hand as a refusal. The role must still be "2", so the change may
    // not be written before the service agrees.
    service->heldActions.front()(false);  // refused: nothing changes
    service->heldActions.pop_front();
    EXPECT_EQ(service->members.at(4)->role, "2");
}

TEST_F(MemberScreens, ASearchResultTapChangesTheMemberInTheFullListToo) {
    fillMembers(5);
    // Index 3 is user 4. The unusual nickname makes this member the single match for the search
    // below.
    service->members[3]->nickname = "Zed";
    service->me.user_uid = "1";
    auto* screen = push(new QunMemController(service, {6, "g1", true, nullptr}));
    // The search brings new records of the same members.
    auto fresh = service->members;
    screen->searchReturn("Zed");
    EXPECT_EQ(service->memberPages.last().keyWorld, "Zed");
    EXPECT_EQ(uidsOf(*screen->members()), QStringList{"4"});
    screen->selectMember("4");
    // The screen is still showing search results, so the full list is read from the pager and not
    // from the visible rows.
    for (const GroupMemberEntityPtr& m : screen->pager().all()) {
        if (m->user_uid == "4") {
            EXPECT_EQ(m->role, "1");
        }
    }
    // Clearing the text goes back to the full list with its five members.
    screen->textDidChange(QString());
    EXPECT_EQ(screen->members()->count(), 5);
}

// ---- the grid ----

struct GridCase {
    const char* name;
    GroupRole::Value myRole;
    bool searching;
    bool invitePermission;
    int listed;
    int items;
    bool invite, remove;
};

// Owners and administrators have both extra tiles, even while searching: 7 + 2 = 9 and 2 + 2 = 4.
// Others get at most the invite tile, when the group allows it and no search is on: 7 + 1 = 8. An
// unknown role is treated like a plain member, so it never gains the remove tile.
TEST(MemberGrid, TheTilesByRole) {
    const GridCase cases[] = {
        {"owner", GroupRole::Owner, false, false, 7, 9, true, true},
        {"owner searching", GroupRole::Owner, true, false, 2, 4, true, true},
        {"administrator", GroupRole::Administrator, false, false, 7, 9, true, true},
        {"member, invitations allowed", GroupRole::Member, false, true, 7, 8, true, false},
        {"member, invitations not allowed", GroupRole::Member, false, false, 7, 7, false, false},
        {"member searching", GroupRole::Member, true, true, 2, 2, false, false},
        {"unknown role, invitations allowed", GroupRole::Unknown, false, true, 7, 8, true, false},
        {"unknown role", GroupRole::Unknown, false, false, 7, 7, false, false},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GroupAllMemController::itemCount(c.myRole, c.searching, c.invitePermission, c.listed), c.items);
        const auto e = GroupAllMemController::extrasFor(c.myRole, c.searching, c.invitePermission);
        EXPECT_EQ(e.invite, c.invite);
        EXPECT_EQ(e.remove, c.remove);
    }
}

TEST_F(MemberScreens, TheGridPagesByFiftyAndShowsBadges) {
    fillMembers(50);
    service->me.user_uid = "1";  // the owner
    auto* screen = push(new GroupAllMemController(service, {service->groups.first()}));
    // The number in the title comes from the group record, which says 3, not from the 50 members
    // loaded.
    EXPECT_EQ(screen->title(), "群组成员(3)");
    EXPECT_EQ(service->memberPages.first().size, 50);
    // 50 members and two extra tiles make 52. The extras stay behind the members, at indexes 50
    // and 51.
    EXPECT_EQ(screen->tiles()->count(), 52);
    EXPECT_EQ(screen->footerState(), int(FooterState::Idle)) << "a full page of 50";
    EXPECT_EQ(screen->tiles()->at(0).badge, "群主");
    EXPECT_EQ(screen->tiles()->at(2).badge, "管理员");
    EXPECT_EQ(screen->tiles()->at(3).badge, "");
    EXPECT_EQ(screen->tiles()->at(50).id, GroupAllMemController::kInviteId);
    EXPECT_EQ(screen->tiles()->at(51).id, GroupAllMemController::kRemoveId);
    // The service holds exactly 50 members, so page 2 is empty and ends the paging.
    screen->loadMore();
    EXPECT_EQ(service->memberPages.last().page, 2);
    EXPECT_EQ(screen->footerState(), int(FooterState::NoMoreData));
}

TEST_F(MemberScreens, AnOwnersRoleTheRecordDoesNotBearOutHasNoRemoveTile) {
    fillMembers(4);
    // The record says owner, but the group is user 1's, not the signed-in user 2's.
    service->groups.first()->inviteUserPermission = true;
    auto* screen = push(new GroupAllMemController(service, {service->groups.first()}));
    // Four members and the invite tile, which the group's permission grants, make five.
    EXPECT_EQ(screen->tiles()->count(), 5);
    EXPECT_EQ(screen->tiles()->indexOf(GroupAllMemController::kRemoveId), -1);
    // The tap is sent although the tile is not there, because the handler has to refuse by itself
    // and not rely on the tile being hidden.
    screen->selectTile(GroupAllMemController::kRemoveId);
    EXPECT_EQ(stack.nav->viewControllers().size(), 2) << "no removal screen opens";
}

TEST_F(MemberScreens, APlainMemberHasNoRemoveTile) {
    fillMembers(4);
    // Here the record itself says ordinary member, so the invite tile comes from the group's
    // permission alone.
    service->groups.first()->role = "2";
    service->groups.first()->inviteUserPermission = true;
    auto* screen = push(new GroupAllMemController(service, {service->groups.first()}));
    EXPECT_EQ(screen->tiles()->count(), 5);
    EXPECT_EQ(screen->tiles()->at(4).id, GroupAllMemController::kInviteId);
    EXPECT_EQ(screen->tiles()->indexOf(GroupAllMemController::kRemoveId), -1);
}

TEST_F(MemberScreens, TheGridTilesOpenThePickersAndFollowTheirCompletions) {
    fillMembers(4);
    service->me.user_uid = "1";  // the owner
    // The recorder keeps the routes the screen asks for, together with their completion callbacks.
    // The test then calls those callbacks itself, in place of a picker that finished.
    testsupport::RouteRecorder<Routes::GroupAddMember, Routes::GroupRemoveMember, Routes::FriendInfo> screens;
    auto* screen = push(new GroupAllMemController(service, {service->groups.first()}));
    screen->selectTile(GroupAllMemController::kInviteId);
    ASSERT_EQ(screens.count<Routes::GroupAddMember>(), 1u);
    EXPECT_EQ(screens.last<Routes::GroupAddMember>().group, service->groups.first());
    // The completion hands over friends, not group members, so the grid has to turn the friend
    // into a member tile without loading the list again.
    screens.last<Routes::GroupAddMember>().addMemberCompletion({FakeMemberService::friendOf("77", "New")});
    EXPECT_NE(screen->tiles()->indexOf("77"), -1);
    screen->selectTile(GroupAllMemController::kRemoveId);
    ASSERT_EQ(screens.count<Routes::GroupRemoveMember>(), 1u);
    // One of these came from the service and the other was just invited; both have to leave the
    // grid.
    screens.last<Routes::GroupRemoveMember>().removeMemberCompletion({"3", "77"});
    EXPECT_EQ(screen->tiles()->indexOf("3"), -1);
    EXPECT_EQ(screen->tiles()->indexOf("77"), -1);
    // A member's tile: the information as the server gives it.
    service->info = QVariantMap{{"userUid", "4"}, {"nickname", "m"}, {"addUserPermission", 1}};
    stack.nav->popToViewController(screen, false);
    // A tap on a member first asks the service for that user's information. The page is opened
    // from the answer, where addUserPermission 1 becomes addFriend.
    screen->selectTile("4");
    EXPECT_EQ(service->infoRequests, QStringList{"4"});
    ASSERT_EQ(screens.count<Routes::FriendInfo>(), 1u);
    EXPECT_EQ(screens.last<Routes::FriendInfo>().datas->user_uid, "4");
    EXPECT_TRUE(screens.last<Routes::FriendInfo>().addFriend);
    EXPECT_FALSE(screens.last<Routes::FriendInfo>().canOpenChat);
}

// ---- the invite and remove pickers ----

TEST_F(MemberScreens, AnInvitationSendsThePicksInOrderAndUpdatesTheGroup) {
    // The ids are 101 to 125, so the first page is full with 20 and the second brings the last 5.
    for (int i = 1; i <= 25; ++i)
        service->friends.append(FakeMemberService::friendOf(QString::number(100 + i), QStringLiteral("f%1").arg(i)));
    QList<RosterElementEntityPtr> handed;
    // The arguments share the group object with the service, which is why the new member count can
    // be read from service->groups afterwards.
    Routes::GroupAddMemberArgs args{service->groups.first(), [&](const QList<RosterElementEntityPtr>& f) { handed = f; }};
    auto* screen = push(new GroupAddMemberViewController(service, args));
    EXPECT_EQ(screen->title(), "添加成员");
    EXPECT_EQ(screen->candidates()->count(), 20);
    screen->loadMore();
    EXPECT_EQ(screen->candidates()->count(), 25);
    screen->done();
    EXPECT_TRUE(service->invites.isEmpty()) << "nothing picked, nothing sent";
    // Each tap toggles a pick. After 105, 102, 110 and 105 again, 102 and 110 are left, in the
    // order they were tapped.
    screen->selectCandidate("105");
    screen->selectCandidate("102");
    screen->selectCandidate("110");
    screen->selectCandidate("105");  // unpicked again
    EXPECT_EQ(screen->doneTitle(), "完成(2)");
    // The strip grows by 47 for each pick and has 4 extra: 2 * 47 + 4 = 98.
    EXPECT_EQ(screen->stripWidth(), 2 * 47 + 4);
    screen->done();
    ASSERT_EQ(service->invites.size(), 1);
    EXPECT_EQ(service->invites.first().gid, "g1");
    EXPECT_EQ(service->invites.first().uids, (QStringList{"102", "110"}));
    // The count is kept as text and worked out on the device: "3" plus two invited members gives
    // "5".
    EXPECT_EQ(service->groups.first()->g_member_count, "5");
    EXPECT_EQ(handed.size(), 2);
    EXPECT_EQ(service->avatarResets, QStringList{"g1"});
    EXPECT_EQ(service->epochRenewals, 1) << "the member avatars' epoch, not the user's own version";
    EXPECT_EQ(window.toast()->texts(), QStringList{"邀请成功！"});
    EXPECT_EQ(stack.nav->viewControllers().size(), 1);
}

TEST_F(MemberScreens, AFailedInvitationKeepsThePicks) {
    service->friends = {FakeMemberService::friendOf("101", "a")};
    service->actionsSucceed = false;
    auto* screen = push(new GroupAddMemberViewController(service, {service->groups.first(), {}}));
    screen->selectCandidate("101");
    screen->done();
    // After a failure the pick and the enabled button remain, so the user can try again without
    // choosing anew. The group's count and the avatars' epoch stay untouched.
    EXPECT_EQ(screen->doneTitle(), "完成(1)");
    EXPECT_TRUE(screen->doneEnabled());
    EXPECT_EQ(service->groups.first()->g_member_count, "3");
    EXPECT_EQ(service->epochRenewals, 0);
}

TEST_F(MemberScreens, TheRemoveListLeavesOutTheSignedInUserOnEveryPage) {
    fillMembers(45);
    service->me.user_uid = "3";  // an administrator: the owner is listed too
    auto* screen = push(new GroupRemoveMemberViewController(service, {service->groups.first(), {}}));
    EXPECT_EQ(screen->title(), "删除成员");
    EXPECT_EQ(screen->candidates()->count(), 19) << "a page of 20 with the user in it";
    // The service sent a full page of 20, so paging goes on although 19 rows are shown.
    EXPECT_EQ(screen->pager().page(), 2);
    EXPECT_NE(screen->candidates()->indexOf("1"), -1);
    screen->loadMore();
    screen->loadMore();
    // The pages hold 20, 20 and 5 members, 45 in total, less the signed-in user.
    EXPECT_EQ(screen->candidates()->count(), 44);
    EXPECT_EQ(screen->candidates()->indexOf("3"), -1);
    // "Admin" is the nickname of user 3, who is signed in, so the one match is dropped.
    screen->searchReturn("Admin");
    EXPECT_EQ(screen->candidates()->count(), 0) << "not in the results either";
}

// `count` is the text in the group record before the removal and `after` the text expected once it
// succeeds.
struct CountCase {
    const char* name;
    QString count;
    int removed;
    QString after;
};

// Three of three would leave 0, which is raised to 1; two of five leaves 3; a missing count also
// ends at 1.
TEST_F(MemberScreens, ARemovalSendsTheIdsAndTheCountStaysAtLeastOne) {
    const CountCase cases[] = {
        {"three of three", "3", 3, "1"},
        {"two of five", "5", 2, "3"},
        {"no count", "", 1, "1"},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        fillMembers(6);
        // The service is shared by the cases, so earlier removals are cleared for the size check
        // to count this case's request alone.
        service->removals.clear();
        service->groups.first()->g_member_count = c.count;
        QStringList handed;
        auto* screen = push(new GroupRemoveMemberViewController(
            service, {service->groups.first(), [&](const QStringList& ids) { handed = ids; }}));
        // The picks start at user 4, after the three fixed members, and go up to user 6 at most,
        // which is why six members are filled in.
        for (int i = 0; i < c.removed; ++i) screen->selectCandidate(QString::number(4 + i));
        screen->done();
        ASSERT_EQ(service->removals.size(), 1);
        EXPECT_EQ(service->removals.first().gid, "g1");
        EXPECT_EQ(service->removals.first().uids.size(), c.removed);
        EXPECT_EQ(service->groups.first()->g_member_count, c.after);
        EXPECT_EQ(handed, service->removals.first().uids);
        // Unlike an invitation, a removal does not renew the avatars' epoch.
        EXPECT_EQ(service->epochRenewals, 0);
    }
}

TEST_F(MemberScreens, ARemovalForAGroupTheDeviceDoesNotListSendsNothing) {
    fillMembers(5);
    // The group g9 is never added to service->groups. The members still load and can be picked,
    // but done() stops before the request.
    auto other = FakeMemberService::group("g9", "1", "0", "5");
    auto* screen = push(new GroupRemoveMemberViewController(service, {other, {}}));
    screen->selectCandidate("4");
    screen->done();
    EXPECT_TRUE(service->removals.isEmpty());
}

TEST(MemberCount, MissingOrTooSmallCountsEndAtOne) {
    EXPECT_EQ(memberCountAfter("3", -3), 1);
    // An empty count is taken as 1, not 0, so adding two gives 3.
    EXPECT_EQ(memberCountAfter("", 2), 3);
    // Text that is not a number does not fail; the lower limit of 1 holds for it as well.
    EXPECT_EQ(memberCountAfter("abc", -5), 1);
    EXPECT_EQ(memberCountAfter("10", 2), 12);
}

}  // namespace

#include "test_group_members_screens.moc"
