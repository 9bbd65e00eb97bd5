// The membership screens against the recording fake: the mute list's eight choices and what each
// sends and shows, its rows' badges; the owner transfer without the user on any page, with its
// confirmation and the check that the user still owns the group; the information screen's footer
// by role, the exit observer (YES, then NO) around a leave or a dissolve, the device's cleanup,
// the way back below the group chat, and one request at a time.
#include "FakeGroupManageService.h"

#include "groups/manage/GroupExitFooter.h"
#include "groups/manage/GroupMuteViewController.h"
#include "groups/manage/TransferGroupOwnerViewController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "ui/Alerts.h"
#include "ui/Toast.h"

#include <gtest/gtest.h>

using namespace groups;
using groupstest::FakeGroupManageService;

namespace {

// Drives the mute list, the owner transfer and the exit footer without a server: the fake service
// logs the requests and holds their completions until a test answers with answerPage, bannedDone,
// transferDone, quitDone or dismissDone. That lets a test look at the state between a request and
// its reply, where a second tap must do nothing. The usual path is to open a screen over the group
// chat, answer its first page, act, check the log, then complete and check rows, toasts and stack
// depth. The derived fixtures share the group g1, the window, the stack and the service.
class ManageScreens : public ::testing::Test {
protected:
    ManageScreens() {
        stack.window = &window;
        // By default the user owns g1, as the transfer screen needs. The footer tests call
        // addGroup again for the same id with another role or owner.
        service->addGroup(QStringLiteral("g1"), service->me.user_uid, QStringLiteral("0"));
    }
    // A destructor body runs before the members are destroyed, so completions still held are
    // dropped while the stack, the window and the service exist.
    ~ManageScreens() override { service->dropCompletions(); }
    // root, the group chat, the screen: as the screens are stacked in the application.
    template <class Screen>
    Screen* pushOverGroupChat(Screen* screen) {
        // The stack is shown anew on each call, so one test can open several screens. Afterwards
        // it is three deep and groupChat is the chat of the latest call.
        stack.show(new PlaceholderViewController(QStringLiteral("Root"), true));
        groupChat = ViewControllerFactory::create<Routes::GroupChat>({QStringLiteral("g1"), QStringLiteral("家庭群")});
        stack.nav->pushViewController(groupChat, false);
        stack.nav->pushViewController(screen, false);
        return screen;
    }
    // The texts accumulate over a test: tests with one message compare the whole list, those with
    // several look at the last.
    QStringList toasts() const { return window.toast()->texts(); }

    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    testsupport::RouteRecorder<Routes::TransferGroupOwner, Routes::FriendInfo> opened;
    UIWindow window;
    testsupport::ScreenStack stack;
    // Initialised before the constructor body, which already adds a group to it.
    std::shared_ptr<FakeGroupManageService> service = std::make_shared<FakeGroupManageService>();
    BaseViewController* groupChat = nullptr;
};

// ---- muting ----

class MuteScreen : public ManageScreens {
protected:
    // Answers the first page at once, so the rows are there on return. A page of fewer than 20
    // members also ends the paging.
    GroupMuteViewController* open(const QList<GroupMemberEntityPtr>& page) {
        auto* screen = pushOverGroupChat(new GroupMuteViewController(service, QStringLiteral("g1")));
        service->answerPage(true, page);
        return screen;
    }
    // The member must be listed: indexOf gives -1 for an unknown uid, which is no valid index for
    // at().
    const GroupMuteRow& row(GroupMuteViewController* s, const QString& uid) const {
        return s->rows()->at(s->rows()->indexOf(uid));
    }
};

TEST_F(MuteScreen, EachChoiceSendsItsTimeAndTypeAndMarksTheRow) {
    // bannedType 3 lifts a mute and 1 sets one. The time alone does not tell them apart, since
    // "-1" goes with the lift (index 0) and with the permanent mute (index 7).
    struct Case {
        int index;
        const char* title;
        const char* bannedTime;
        int bannedType;
        const char* toast;
        bool mutedAfter;
    };
    // Times are minutes sent as text: a day is 24 * 60 = 1440, three days 4320, a week 7 * 1440 =
    // 10080, half a month 15 * 1440 = 21600.
    const std::vector<Case> cases{
        {0, "不禁言", "-1", 3, "解除禁言成功", false},  {1, "禁言30分钟", "30", 1, "禁言成功", true},
        {2, "禁言1小时", "60", 1, "禁言成功", true},      {3, "禁言1天", "1440", 1, "禁言成功", true},
        {4, "禁言3天", "4320", 1, "禁言成功", true},      {5, "禁言1周", "10080", 1, "禁言成功", true},
        {6, "禁言半个月", "21600", 1, "禁言成功", true},  {7, "永久禁言", "-1", 1, "禁言成功", true},
    };
    ASSERT_EQ(GroupMuteViewController::choiceTitles().size(), 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh fake for each case keeps its log to one mute request, and assigning it to
        // service makes open() build the screen on it.
        auto svc = std::make_shared<FakeGroupManageService>();
        svc->addGroup(QStringLiteral("g1"), svc->me.user_uid, QStringLiteral("0"));
        service = svc;
        // Muted before a lift, free before a mute: every choice changes the row.
        auto* screen = open({FakeGroupManageService::member(QStringLiteral("7"), QStringLiteral("2"), {}, c.bannedType == 1)});
        EXPECT_EQ(GroupMuteViewController::choiceTitles().at(c.index), QString::fromUtf8(c.title));
        screen->groupMenberMuted(QStringLiteral("7"));
        ASSERT_TRUE(screen->sheetOpen());
        screen->chooseMute(c.index);
        // The sheet closes with the choice itself, before the server has answered.
        EXPECT_FALSE(screen->sheetOpen());
        const auto sent = svc->log->callsOf(QStringLiteral("muteMember"));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].value("gid"), "g1");
        EXPECT_EQ(sent[0].value("minutes"), QString::fromLatin1(c.bannedTime));
        EXPECT_EQ(sent[0].value("lift"), c.bannedType == 3);
        EXPECT_EQ(sent[0].value("memberUid"), "7");
        EXPECT_EQ(row(screen, QStringLiteral("7")).muted, !c.mutedAfter) << "unchanged until the reply";
        // The held reply arrives now; the toast and the changed row both depend on it.
        svc->bannedDone(true);
        EXPECT_EQ(toasts().last(), QString::fromUtf8(c.toast));
        EXPECT_EQ(row(screen, QStringLiteral("7")).muted, c.mutedAfter);
    }
}

TEST_F(MuteScreen, CancelSendsNothingAndARefusalLeavesTheRow) {
    auto* screen = open({FakeGroupManageService::member(QStringLiteral("7"))});
    screen->groupMenberMuted(QStringLiteral("7"));
    screen->cancelSheet();
    EXPECT_FALSE(screen->sheetOpen());
    EXPECT_TRUE(service->log->callsOf(QStringLiteral("muteMember")).isEmpty());

    screen->groupMenberMuted(QStringLiteral("7"));
    screen->chooseMute(1);
    // A refused mute leaves the row as it was and adds no toast of the screen's own.
    service->bannedDone(false);
    EXPECT_FALSE(row(screen, QStringLiteral("7")).muted);
    EXPECT_EQ(toasts(), QStringList()) << "the HUD goes, the REST client says why";
}

TEST_F(MuteScreen, AMuteFromTheResultsMarksTheMemberInTheFullListToo) {
    auto* screen = open({FakeGroupManageService::member(QStringLiteral("7")), FakeGroupManageService::member(QStringLiteral("8"))});
    // The search asks the service with the keyword and replaces the shown rows by its result; the
    // full list is kept aside for the way back.
    screen->searchReturn(QStringLiteral("成员8"));
    EXPECT_EQ(service->log->callsOf(QStringLiteral("groupMembers")).last().value("keyword"), "成员8");
    service->answerPage(true, {FakeGroupManageService::member(QStringLiteral("8"))});  // another object, same member
    ASSERT_EQ(screen->rows()->count(), 1);
    screen->groupMenberMuted(QStringLiteral("8"));
    screen->chooseMute(7);
    service->bannedDone(true);
    EXPECT_TRUE(row(screen, QStringLiteral("8")).muted);
    screen->textDidChange(QString());  // the field emptied: the full list at once, no request
    // The two requests are the first page and the search.
    EXPECT_EQ(service->log->callsOf(QStringLiteral("groupMembers")).size(), 2);
    ASSERT_EQ(screen->rows()->count(), 2);
    // The result held a different object for member 8, so the mark must be carried over by uid.
    // Marking just the object behind the tapped row would leave the full list out of date.
    EXPECT_TRUE(row(screen, QStringLiteral("8")).muted);
    EXPECT_FALSE(row(screen, QStringLiteral("7")).muted);
}

TEST_F(MuteScreen, PagesOfTwentyUntilAShortOneAndAFailureSaysSo) {
    // Twenty members are a full page, so the pager moves on to page 2.
    auto* screen = open(FakeGroupManageService::members(1, 20));
    EXPECT_EQ(screen->pager().page(), 2);
    screen->loadMore();
    screen->loadMore();  // one request at a time
    // The first page plus one: the second loadMore comes while the first is unanswered and is
    // dropped.
    ASSERT_EQ(service->log->callsOf(QStringLiteral("groupMembers")).size(), 2);
    service->answerPage(false, {});
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("数据加载失败！")});
    // A failure does not advance the pager, so the next loadMore asks for page 2 again and no
    // members are skipped.
    EXPECT_EQ(screen->pager().page(), 2);
    screen->loadMore();
    EXPECT_EQ(service->log->callsOf(QStringLiteral("groupMembers")).last().value("page"), 2);
    service->answerPage(true, FakeGroupManageService::members(21, 20));
    EXPECT_EQ(screen->pager().page(), 3);
    screen->loadMore();
    // An empty page counts as a short one. It ends the list with the 40 rows already loaded.
    service->answerPage(true, {});
    EXPECT_EQ(screen->footerState(), int(FooterState::NoMoreData));
    EXPECT_EQ(screen->rows()->count(), 40);
    screen->loadMore();
    // The four requests are page 1, the failed page 2, page 2 again and the empty page 3.
    EXPECT_EQ(service->log->callsOf(QStringLiteral("groupMembers")).size(), 4) << "no more after a short page";
}

// Checks how a row is derived from a member, the group's owner uid and the user's uid, without a
// screen. The name is centred only in the rows with no owner, manager or me badge; being muted
// does not move it.
TEST(GroupMuteRows, BadgesByOwnerRoleAndUser) {
    struct Case {
        const char* label;
        const char* uid;
        const char* role;
        bool maySpeak;
        const char* myUid;
        bool owner, manager, me, muted, centred;
        // Expected left edge of the me badge. It is computed for rows that do not show the badge
        // too, so the table gives a value for each case.
        int meLeft;
    };
    // The owner is "1".
    const std::vector<Case> cases{
        {"plain member", "9", "2", true, "5", false, false, false, false, true, 38},
        {"muted member", "9", "2", false, "5", false, false, false, true, true, 38},
        {"the user as a member", "5", "2", true, "5", false, false, true, false, false, 58},
        {"the user as administrator", "5", "1", true, "5", false, true, true, false, false, 58},
        {"the owner is the user", "1", "0", true, "1", true, false, true, false, false, 38},
        {"the owner", "1", "0", true, "5", true, false, false, false, false, 38},
        {"an administrator", "9", "1", true, "5", false, true, false, false, false, 10},
        {"an unknown role shows the badge", "9", "x", true, "5", false, true, false, false, false, 10},
    };
    for (const Case& c : cases) {
        const auto m = FakeGroupManageService::member(QString::fromLatin1(c.uid), QString::fromLatin1(c.role), {}, c.maySpeak);
        // The arguments after the member are the owner's uid, the user's own uid and the avatar
        // version. Muted is the reverse of the member's maySpeak.
        const GroupMuteRow r = GroupMuteRow::of(*m, QStringLiteral("1"), QString::fromLatin1(c.myUid), 42);
        EXPECT_EQ(r.owner, c.owner) << c.label;
        EXPECT_EQ(r.manager, c.manager) << c.label;
        EXPECT_EQ(r.me, c.me) << c.label;
        EXPECT_EQ(r.muted, c.muted) << c.label;
        EXPECT_EQ(r.nameCentred(), c.centred) << c.label;
        EXPECT_EQ(r.meBadgeLeft(), c.meLeft) << c.label;
        // The version given as 42 ends up in the avatar address of other members' rows as well,
        // not just in the user's own.
        EXPECT_TRUE(r.avatar.contains(QStringLiteral("v=42"))) << c.label << ": the user's avatar version";
    }
    // A group the device does not list: nobody is the owner.
    EXPECT_FALSE(GroupMuteRow::of(*FakeGroupManageService::member(QStringLiteral("1"), QStringLiteral("0")), {}, {}, 0).owner);
}

// ---- the owner transfer ----

class TransferScreen : public ManageScreens {
protected:
    // Leaves the first page unanswered, unlike the mute fixture, because the tests here differ in
    // what that page holds.
    TransferGroupOwnerViewController* open() {
        return pushOverGroupChat(new TransferGroupOwnerViewController(service, QStringLiteral("g1")));
    }
    QStringList shown(TransferGroupOwnerViewController* s) const {
        QStringList out;
        for (const auto& r : s->rows()->rows()) out << r.rowId;
        return out;
    }
    // Null when nothing is asked or when the top alert is of another kind, so it also serves to
    // check that no question is open.
    ConfirmAlertView* alert() const { return qobject_cast<ConfirmAlertView*>(window.alerts()->top()); }
};

TEST_F(TransferScreen, TheUserIsOnNoPageAndAFullPageStillAdvances) {
    auto* screen = open();
    // Nineteen members and the user make a full page of 20. The pager must count the page as
    // received: the 19 rows left after the user is taken out would look like a short page and end
    // the list early.
    QList<GroupMemberEntityPtr> first = FakeGroupManageService::members(1, 19);
    first.insert(3, FakeGroupManageService::member(service->me.user_uid, QStringLiteral("0")));
    service->answerPage(true, first);
    EXPECT_EQ(screen->rows()->count(), 19);
    EXPECT_FALSE(shown(screen).contains(service->me.user_uid));
    EXPECT_EQ(screen->pager().page(), 2);
    screen->searchReturn(QStringLiteral("Demo"));
    // Search results go through the same filter, so the user cannot be picked there either.
    service->answerPage(true, {FakeGroupManageService::member(service->me.user_uid, QStringLiteral("0")),
                               FakeGroupManageService::member(QStringLiteral("30"))});
    EXPECT_EQ(shown(screen), QStringList{QStringLiteral("30")});
}

TEST_F(TransferScreen, TheMarkTogglesAndSurvivesTheSearch) {
    auto* screen = open();
    service->answerPage(true, FakeGroupManageService::members(1, 5));
    screen->selectMember(QStringLiteral("3"));
    EXPECT_EQ(screen->markedUid(), "3");
    // A second tap on the marked member clears the mark.
    screen->selectMember(QStringLiteral("3"));
    EXPECT_TRUE(screen->markedUid().isEmpty());
    screen->done();
    EXPECT_EQ(alert(), nullptr) << "nothing marked: nothing happens";

    screen->searchReturn(QStringLiteral("成员4"));
    service->answerPage(true, {FakeGroupManageService::member(QStringLiteral("4"))});
    screen->selectMember(QStringLiteral("4"));
    // The mark was set on a row of the search result. It is kept by uid, so the same member's row
    // in the full list shows as selected when the field is emptied.
    screen->textDidChange(QString());
    EXPECT_EQ(screen->markedUid(), "4");
    EXPECT_TRUE(screen->rows()->at(screen->rows()->indexOf(QStringLiteral("4"))).selected);
}

TEST_F(TransferScreen, ConfirmedTransferNamesTheNewOwnerAndGoesBackToTheChat) {
    auto* screen = open();
    // The name given here must reach three places: the question, the request's newName and the
    // group's entry on the device.
    service->answerPage(true, {FakeGroupManageService::member(QStringLiteral("8"), QStringLiteral("1"), QStringLiteral("小王"))});
    screen->selectMember(QStringLiteral("8"));
    screen->done();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->message(), QStringLiteral("确定将群主转让给小王吗？"));
    EXPECT_TRUE(service->log->callsOf(QStringLiteral("transferGroup")).isEmpty()) << "asked first";
    alert()->buttonEvent(ConfirmAlertView::kSureTag);
    const auto sent = service->log->callsOf(QStringLiteral("transferGroup"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("gid"), "g1");
    EXPECT_EQ(sent[0].value("new"), "8");
    EXPECT_EQ(sent[0].value("newName"), QStringLiteral("小王"));
    // A running transfer blocks a second one: done() does not even open the question again.
    screen->done();  // while it runs
    EXPECT_EQ(alert(), nullptr);

    service->transferDone(true);
    // The device's entry is changed on success without a new fetch: owner uid, owner name and the
    // user's role, now "2".
    const GroupEntityPtr g = service->groups.value(QStringLiteral("g1"));
    EXPECT_EQ(g->g_owner_user_uid, "8");
    EXPECT_EQ(g->g_owner_name, QStringLiteral("小王"));
    EXPECT_EQ(g->role, "2");
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("转让成功！")});
    // In this stack the chat lies directly below the transfer screen.
    EXPECT_EQ(stack.nav->topViewController(), groupChat);
}

TEST_F(TransferScreen, TheConfirmationChecksTheUserStillOwnsTheGroup) {
    auto* screen = open();
    service->answerPage(true, {FakeGroupManageService::member(QStringLiteral("8"))});
    screen->selectMember(QStringLiteral("8"));
    screen->done();
    ASSERT_NE(alert(), nullptr);
    // Ownership changes while the question is open. The check therefore has to be made when the
    // user confirms; one made in done() would have passed and sent the request.
    service->groups.value(QStringLiteral("g1"))->g_owner_user_uid = QStringLiteral("9");  // handed on meanwhile
    alert()->buttonEvent(ConfirmAlertView::kSureTag);
    EXPECT_TRUE(service->log->callsOf(QStringLiteral("transferGroup")).isEmpty());
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("您已不是本群群主")});
}

TEST_F(TransferScreen, AFailureChangesNothing) {
    auto* screen = open();
    service->answerPage(true, {FakeGroupManageService::member(QStringLiteral("8"))});
    screen->selectMember(QStringLiteral("8"));
    screen->done();
    alert()->buttonEvent(ConfirmAlertView::kSureTag);
    service->transferDone(false);
    EXPECT_EQ(service->groups.value(QStringLiteral("g1"))->g_owner_user_uid, service->me.user_uid);
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("转让失败，可能是网络原因导致，您可稍后重试！")});
    // The screen and the mark stay, so the user can try again without choosing anew.
    EXPECT_EQ(stack.nav->topViewController(), screen);
    EXPECT_EQ(screen->markedUid(), "8");
}

// ---- the footer: leaving and dissolving ----

class ExitFooter : public ManageScreens {
protected:
    // Role and owner are separate parameters because the footer needs both to agree before it
    // offers dissolving. The entity is kept in group, so a test can change it after the footer has
    // been built.
    GroupExitFooter* footerFor(const QString& role, const QString& owner) {
        group = service->addGroup(QStringLiteral("g1"), owner, role);
        host = pushOverGroupChat(new PlaceholderViewController(QStringLiteral("QunViewinfoViewController")));
        // The observer records its calls in order; a finished request leaves true then false, a
        // running one just true.
        return new GroupExitFooter(host, service, group, [this](bool b) { observed << b; });
    }
    GroupEntityPtr group;
    BaseViewController* host = nullptr;
    QList<bool> observed;
};

TEST_F(ExitFooter, ButtonsAndHeightByRoleKeptOnceBuilt) {
    struct Case {
        const char* role;
        bool owner;
        int height;
    };
    // An owner's footer is 110 high, an administrator's and a plain member's 50.
    for (const Case& c : {Case{"0", true, 110}, Case{"1", false, 50}, Case{"2", false, 50}}) {
        GroupExitFooter* f = footerFor(QString::fromLatin1(c.role), c.owner ? service->me.user_uid : QStringLiteral("1"));
        EXPECT_EQ(f->ownerFooter(), c.owner) << c.role;
        EXPECT_EQ(f->footerHeight(), c.height) << c.role;
    }
    // An owner's role in someone else's group gets a member's footer (no dissolving).
    EXPECT_FALSE(footerFor(QStringLiteral("0"), QStringLiteral("1"))->ownerFooter());
    GroupExitFooter* f = footerFor(QStringLiteral("0"), service->me.user_uid);
    ASSERT_TRUE(f->ownerFooter());
    // The kind of footer is settled when it is built. A role that changes later, for instance
    // through a transfer, does not swap the buttons or the height under the user.
    group->role = QStringLiteral("2");
    EXPECT_TRUE(f->ownerFooter());
    EXPECT_EQ(f->footerHeight(), 110);
    f->transferClick();
    // The transfer screen is not built here; the recorder notes the route and the group id it was
    // asked for.
    ASSERT_EQ(opened.count<Routes::TransferGroupOwner>(), 1u);
    EXPECT_EQ(opened.last<Routes::TransferGroupOwner>().gid, "g1");
}

TEST_F(ExitFooter, ALeaveTellsTheObserverYesThenNoCleansUpAndGoesBelowTheChat) {
    GroupExitFooter* f = footerFor(QStringLiteral("2"), QStringLiteral("1"));
    f->clickExitGroup();
    ASSERT_TRUE(f->exitSheetOpen());
    f->cancelExit();
    // Opening and cancelling the sheet is not a leave, so the observer hears nothing.
    EXPECT_TRUE(observed.isEmpty());
    f->clickExitGroup();
    f->confirmExit();
    // The observer is told as the request goes out, before the reply.
    EXPECT_EQ(observed, QList<bool>{true});
    ASSERT_EQ(service->log->callsOf(QStringLiteral("quitGroup")).size(), 1);
    f->clickExitGroup();
    f->confirmExit();  // a second confirmation while the first runs
    EXPECT_EQ(service->log->callsOf(QStringLiteral("quitGroup")).size(), 1);
    // The dropped confirmation must not notify either, or the observer would get a second true
    // with no false to match.
    EXPECT_EQ(observed, QList<bool>{true});

    // Success ends the observed span, removes the group's data from the device, shows the toast
    // and takes the stack from three levels to one.
    service->quitDone(true);
    EXPECT_EQ(observed, (QList<bool>{true, false}));
    EXPECT_EQ(service->log->callsOf(QStringLiteral("deleteGroupMsgInfo")).size(), 1);
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("您已不在本群！")});
    EXPECT_EQ(stack.nav->depth(), 1) << "below the group chat";
}

TEST_F(ExitFooter, AFailedLeaveKeepsEverythingAndTheOwnerMayNotLeave) {
    GroupExitFooter* f = footerFor(QStringLiteral("1"), QStringLiteral("1"));
    f->clickExitGroup();
    f->confirmExit();
    service->quitDone(false);
    EXPECT_EQ(observed, (QList<bool>{true, false}));
    // The group's data may go only once the server has confirmed; after a failure the user is
    // still a member and needs it.
    EXPECT_TRUE(service->log->callsOf(QStringLiteral("deleteGroupMsgInfo")).isEmpty());
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("退群失败，可能是网络原因导致，您可稍后重试！")});
    EXPECT_EQ(stack.nav->depth(), 3);

    // The same log and observer list carry on from the failed leave above, which is why the count
    // of quitGroup calls below is still 1.
    GroupExitFooter* owner = footerFor(QStringLiteral("0"), service->me.user_uid);
    owner->clickExitGroup();
    // The owner is stopped at the button, so the sheet does not open.
    EXPECT_FALSE(owner->exitSheetOpen());
    EXPECT_EQ(window.toast()->texts().last(), QStringLiteral("您是本群群主，请使用\"解散本群\"!"));
    EXPECT_EQ(service->log->callsOf(QStringLiteral("quitGroup")).size(), 1);
}

TEST_F(ExitFooter, ADissolveAsksOnceSendsOnceAndCleansUp) {
    GroupExitFooter* f = footerFor(QStringLiteral("0"), service->me.user_uid);
    f->delClick();
    ASSERT_TRUE(f->dissolveDialogOpen());
    // Closing the dialog is the way out without a request.
    f->closeDialog();
    EXPECT_FALSE(f->dissolveDialogOpen());
    EXPECT_TRUE(service->log->callsOf(QStringLiteral("dismissGroup")).isEmpty());

    f->delClick();
    f->donelClick();
    // The dialog closes when the request is sent, not when it is answered.
    EXPECT_FALSE(f->dissolveDialogOpen());
    EXPECT_EQ(observed, QList<bool>{true});
    f->delClick();
    f->donelClick();  // again while the first runs
    const auto sent = service->log->callsOf(QStringLiteral("dismissGroup"));
    // The second round of delClick and donelClick meets a running request and sends nothing.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("ownerUid"), service->me.user_uid);
    service->dismissDone(true);
    EXPECT_EQ(observed, (QList<bool>{true, false}));
    EXPECT_EQ(service->log->callsOf(QStringLiteral("deleteGroupMsgInfo")).size(), 1);
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("解散成功")});
    EXPECT_EQ(stack.nav->depth(), 1) << "below the group chat";
}

TEST_F(ExitFooter, OnlyTheOwnerDissolvesAndAFailureKeepsEverything) {
    GroupExitFooter* f = footerFor(QStringLiteral("1"), QStringLiteral("1"));
    f->delClick();
    // The refusal comes before the observer is told and before anything is sent, so there is no
    // busy state to undo.
    f->donelClick();
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("只有群主才能解散群!")});
    EXPECT_TRUE(service->log->callsOf(QStringLiteral("dismissGroup")).isEmpty());
    EXPECT_TRUE(observed.isEmpty());

    GroupExitFooter* owner = footerFor(QStringLiteral("0"), service->me.user_uid);
    owner->delClick();
    owner->donelClick();
    service->dismissDone(false);
    // Nothing was observed in the first half, so the pair belongs wholly to the owner's failed
    // dissolve. A failure must also end with false, or the observer would stay busy.
    EXPECT_EQ(observed, (QList<bool>{true, false}));
    EXPECT_TRUE(service->log->callsOf(QStringLiteral("deleteGroupMsgInfo")).isEmpty());
    EXPECT_EQ(stack.nav->depth(), 3);
    // The footer is free again, so a later attempt is not blocked.
    EXPECT_FALSE(owner->busy());
}

TEST_F(ExitFooter, WithoutASignedInUserNothingIsSentNorObserved) {
    GroupExitFooter* f = footerFor(QStringLiteral("2"), QStringLiteral("1"));
    // The user is blanked after the footer has been built, so the uid must be looked up when
    // leaving, not taken from the construction.
    service->me = RosterElementEntity();
    f->clickExitGroup();
    f->confirmExit();
    // Without a request no reply would come to end the span, so the observer must not be told
    // true.
    EXPECT_TRUE(observed.isEmpty());
    EXPECT_TRUE(service->log->callsOf(QStringLiteral("quitGroup")).isEmpty());
}

TEST_F(ExitFooter, TheDeviceForgetsTheGroupEvenWhenTheScreenHasGone) {
    GroupExitFooter* f = footerFor(QStringLiteral("2"), QStringLiteral("1"));
    f->clickExitGroup();
    f->confirmExit();
    // Tracks the host across the pop: if the pop already deletes the controller, the pointer is
    // null and the delete below does nothing.
    const QPointer<BaseViewController> gone = host;
    stack.nav->popViewControllerAnimated(false);
    delete gone.data();
    // The reply arrives after the host has been destroyed. The observer's false and the device's
    // cleanup must not depend on the screen, or the device would keep a group the user has left.
    service->quitDone(true);
    EXPECT_EQ(observed, (QList<bool>{true, false}));
    EXPECT_EQ(service->log->callsOf(QStringLiteral("deleteGroupMsgInfo")).size(), 1);
}

}  // namespace
