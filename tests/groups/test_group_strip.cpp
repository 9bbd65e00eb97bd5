// The member strip of the group information screen: the tile arithmetic for every role and
// permission (as a table), the tiles' places, the members it loads and keeps, what a tap opens and
// when, the account's member-avatar epoch, and its view in Chinese and English.
#include "FakeGroupInfoService.h"

#include "foundation/MLXLanguageManager.h"
#include "contacts/tab/ContactRowModel.h"
#include "contacts/user/PersonalinfoViewController.h"
#include "groups/GroupsScreens.h"
#include "groups/create/MemberPickRows.h"
#include "groups/manage/GroupMuteRows.h"
#include "groups/members/QunMemController.h"
#include "groups/info/QunViewinfoViewController.h"
#include "groups/strip/GroupMemberStrip.h"
#include "groups/strip/MemberAvatarEpoch.h"
#include "groups/strip/MemberStripLayout.h"
#include "groups/strip/MemberStripPart.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "shell/tabs/ConversationRowModel.h"
#include "shell/tabs/ConversationRowServices.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "support/Wait.h"
#include "ui/AvatarImageProvider.h"
#include "ui/QmlBridges.h"

#include <QDir>
#include <QQuickItem>
#include <QUrlQuery>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_group_strip {

using namespace groups;

namespace {

// ---- the arithmetic ----

struct StripCase {
    // Goes into SCOPED_TRACE, so a failure in the loop names its case.
    const char* name;
    // In order: whether the user is the owner or an administrator, may view members, may invite,
    // then the number of members fetched and the screen width.
    MemberStripInput in;
    bool showMembers;
    // What is left for members once the extra tiles have their places: of 20 fetched, an owner
    // sees 18 and a member who may invite sees 19.
    int memberTiles;
    // Two for an owner or administrator (add and remove), one for a member who may invite (add),
    // otherwise none.
    int extraTiles;
    // Five tiles to a row, rounded up: 5 members and an add tile are 6 tiles and need 2 rows.
    // Without tiles there is no row.
    int rows;
    // A row takes w + 20, rows are 18 apart, and 45 is added when members are shown: four rows
    // give 4 * 77 + 3 * 18 + 45 = 407. An add tile alone gives w + 21 = 78, and nothing to show
    // gives 1.
    int headerHeight;  // at a 375-point screen: w = 57
};

// Five tiles with 15 points beside and between them leave 375 - 6 * 15 = 285, and a fifth of that
// is 57. The expected heights and places below are written with it, so they hold for a 375-point
// screen only.
constexpr int w = 57;

// The cases sit at the edges: with an add tile, 4 members fill one row and 5 start a second. The
// invite flag makes no difference to a manager, as the first two cases show. Members passed in
// without the right to view them get no tile.
const StripCase kStripCases[] = {
    {"owner of a group of 2", {true, false, false, 2, 375}, true, 2, 2, 1, 45 + w + 20},
    {"administrator of a group of 2", {true, false, true, 2, 375}, true, 2, 2, 1, 45 + w + 20},
    {"owner, 20 of 30 fetched", {true, false, false, 20, 375}, true, 18, 2, 4, 4 * (w + 20) + 4 * 18 - 18 + 45},
    {"owner before the first load", {true, false, false, 0, 375}, true, 0, 2, 1, w + 20 + 45},
    {"member, view off, invite on", {false, false, true, 0, 375}, false, 0, 1, 1, w + 21},
    {"member, view off, invite on, members given anyway", {false, false, true, 7, 375}, false, 0, 1, 1, w + 21},
    {"member, both off", {false, false, false, 0, 375}, false, 0, 0, 0, 1},
    {"member, view on, invite off, 20 of 25", {false, true, false, 20, 375}, true, 20, 0, 4,
     4 * (w + 20) + 4 * 18 - 18 + 45},
    {"member, view on, invite on, 20", {false, true, true, 20, 375}, true, 19, 1, 4, 4 * (w + 20) + 4 * 18 - 18 + 45},
    {"member, view on, invite on, 4", {false, true, true, 4, 375}, true, 4, 1, 1, (w + 20) + 45},
    {"member, view on, invite on, 5", {false, true, true, 5, 375}, true, 5, 1, 2, 2 * (w + 20) + 18 + 45},
    {"member, view on, invite off, 10", {false, true, false, 10, 375}, true, 10, 0, 2, 2 * (w + 20) + 18 + 45},
};

TEST(MemberStripLayout, TilesRowsAndHeightForEachRoleAndPermission) {
    for (const StripCase& c : kStripCases) {
        SCOPED_TRACE(c.name);
        const MemberStripLayout l = memberStripLayout(c.in);
        EXPECT_EQ(l.tileSide, w);
        EXPECT_EQ(l.showMembers, c.showMembers);
        EXPECT_EQ(l.memberTiles, c.memberTiles);
        EXPECT_EQ(l.extraTiles, c.extraTiles);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_EQ(l.headerHeight, c.headerHeight);
        // Twenty is the limit for members and extra tiles together, also when 20 members were
        // fetched.
        EXPECT_LE(l.tileCount(), 20);
    }
}

TEST(MemberStripLayout, TileSideFollowsTheScreenWidth) {
    // The side is (width - 90) / 5 rounded down: 414 gives 324 / 5 = 64, 320 gives 230 / 5 = 46,
    // and 94 leaves 4 / 5, which is 0 and not negative.
    for (const auto& [width, side] : {std::pair{375, 57}, std::pair{414, 64}, std::pair{320, 46}, std::pair{94, 0}}) {
        MemberStripInput in;
        in.screenWidth = width;
        EXPECT_EQ(memberStripLayout(in).tileSide, side) << width;
    }
}

TEST(MemberStripLayout, TilesFiveToARowWithTheirNamesUnder) {
    // With 18 members a manager's strip is full: places 0 to 17 are members, 18 is add and 19 is
    // remove.
    MemberStripInput in{true, false, false, 18, 375};
    const MemberStripLayout l = memberStripLayout(in);
    EXPECT_EQ(l.tileRect(0), QRect(15, 10, w, w));
    // The fifth tile starts at 15 + 4 * 72 = 303 and ends at 360, which leaves the same 15 points
    // on the right as on the left.
    EXPECT_EQ(l.tileRect(4), QRect(15 + 4 * (w + 15), 10, w, w));
    // Index 5 begins the second row: back to x = 15, with y = 10 + 92 = 102.
    EXPECT_EQ(l.tileRect(5), QRect(15, 10 + w + 35, w, w));
    EXPECT_EQ(l.tileRect(19), QRect(15 + 4 * (w + 15), 10 + 3 * (w + 35), w, w));
    // Index 6 is the second tile of the second row: x = 15 + 72 = 87, and its name begins 3 points
    // below the picture, at 102 + 57 + 3 = 162.
    EXPECT_EQ(l.nameRect(6), QRect(15 + w + 15, 10 + w + 35 + w + 3, w, 20));
    EXPECT_TRUE(l.isAddTile(18));
    EXPECT_TRUE(l.isRemoveTile(19));
    EXPECT_FALSE(l.isMemberTile(18));
    EXPECT_EQ(l.moreButtonTop(), l.gridHeight + 5);
}

// ---- the strip ----

class FakeStripService : public MemberStripService {
public:
    QString uid = QStringLiteral("100001");
    int memberRequests = 0;
    bool lastViewPermission = false;
    int lastPageSize = 0;
    // The request's callback is kept, not called, so a test decides when the reply arrives and
    // what it holds. It is empty until a request has been made, and calling an empty std::function
    // throws.
    std::function<void(bool, Members)> membersDone;
    QStringList lookups;
    // Kept in the same way, so that a test can push another screen between the tap and the answer.
    std::function<void(RosterElementEntityPtr)> lookupDone;

    QString myUid() const override { return uid; }
    // The group id is not recorded. A further request replaces the stored callback, so a test
    // answers one before it makes the next.
    void groupMembers(const QString&, int pageSize, bool view, std::function<void(bool, Members)> done) override {
        ++memberRequests;
        lastPageSize = pageSize;
        lastViewPermission = view;
        membersDone = std::move(done);
    }
    void personalInformation(const QString& uid, const QString& gid,
                             std::function<void(RosterElementEntityPtr)> done) override {
        // Written as user@group, for example 2019@5001, so that one comparison checks both ids.
        lookups << uid + "@" + gid;
        lookupDone = std::move(done);
    }
};

// By default an ordinary member (role 2) without a group nickname.
GroupMemberEntityPtr member(const QString& uid, const QString& nickname, const QString& role = "2",
                            const QString& inGroup = QString()) {
    auto m = std::make_shared<GroupMemberEntity>();
    m->user_uid = uid;
    m->nickname = nickname;
    m->nickname_ingroup = inGroup;
    m->role = role;
    return m;
}

// Ids count up from 2000, which ties a tile's index to its user: tile 19 is user 2019. The first
// is the owner, the second an administrator and the rest are ordinary members.
QList<GroupMemberEntityPtr> members(int n) {
    QList<GroupMemberEntityPtr> out;
    for (int i = 0; i < n; ++i)
        out << member(QString::number(2000 + i), QStringLiteral("成员%1").arg(i), i == 0 ? "0" : (i == 1 ? "1" : "2"));
    return out;
}

// The signed-in user (the fake's "100001") owns the group when the role says so.
GroupEntityPtr group(const QString& role, bool view = false, bool invite = false) {
    auto g = std::make_shared<GroupEntity>();
    g->g_id = QStringLiteral("5001");
    g->g_name = QStringLiteral("产品讨论组");
    // The strip weighs the role against the owner's id, so the two agree here; the tests of a
    // contradiction overwrite the owner afterwards.
    g->g_owner_user_uid = role == u"0" ? QStringLiteral("100001") : QStringLiteral("200002");
    g->role = role;
    g->viewUserInfoPermission = view;
    g->inviteUserPermission = invite;
    return g;
}

// A missing or non-numeric v reads as 0.
qint64 versionOf(const QString& avatarUrl) {
    return QUrlQuery(QUrl(avatarUrl).query()).queryItemValue(QStringLiteral("v")).toLongLong();
}

// Gives the strip a host screen on a stack and a fake service. The usual order in a test is
// setGroup(), which builds the tiles from what is known, reload(), which sends a request if the
// user may see members, and then membersDone() to deliver the reply. The strip is declared last
// and so destroyed first, while the service, the stack and the window still exist.
class MemberStrip : public ::testing::Test {
protected:
    MemberStrip() {
        stack.window = &window;
        // Window and stack run on the same fake clock, which is in place before the first screen
        // is shown.
        stack.timers = clock;
        host = stack.show(new PlaceholderViewController(QStringLiteral("QunViewinfoViewController")));
        strip = std::make_unique<GroupMemberStrip>(host, service);
    }
    // The kinds in display order, so a test can count members and also see that add and remove
    // come last.
    QStringList kinds() const {
        QStringList out;
        for (const MemberStripTile& t : strip->tiles()->rows()) out << t.kind;
        return out;
    }

    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    // Built from the clock, which therefore has to be declared above it: members are initialised
    // in the order of declaration.
    UIWindow window{clock};
    testsupport::ScreenStack stack;
    PlaceholderViewController* host = nullptr;
    std::shared_ptr<FakeStripService> service = std::make_shared<FakeStripService>();
    std::unique_ptr<GroupMemberStrip> strip;
};

TEST_F(MemberStrip, AnOwnerSeesAddAndRemoveBeforeTheMembersArriveThenEighteenMembers) {
    // Setting the group sends no request. A manager's two extra tiles do not depend on the
    // members, so they are there at once.
    strip->setGroup(group("0"));
    EXPECT_EQ(kinds(), (QStringList{"add", "remove"}));
    strip->reload();
    ASSERT_EQ(service->memberRequests, 1);
    EXPECT_EQ(service->lastPageSize, 20);
    // The wait message is up while the request is open, and the reply takes it down.
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("请稍候")});
    service->membersDone(true, members(20));
    EXPECT_EQ(window.toast()->texts(), QStringList());
    EXPECT_EQ(strip->tiles()->count(), 20);
    // Twenty arrive, but two places belong to add and remove, so the last two members get no tile.
    EXPECT_EQ(kinds().count("member"), 18);
    EXPECT_EQ(kinds().mid(18), (QStringList{"add", "remove"}));
    EXPECT_EQ(strip->headerHeight(), 4 * (w + 20) + 4 * 18 - 18 + 45);
    EXPECT_EQ(strip->tiles()->at(0).badge, QStringLiteral("群主"));
    EXPECT_EQ(strip->tiles()->at(1).badge, QStringLiteral("管理员"));
    EXPECT_EQ(strip->tiles()->at(2).badge, QString());
}

TEST_F(MemberStrip, AFailedOrEmptyLoadKeepsTheTiles) {
    strip->setGroup(group("1"));
    strip->reload();
    service->membersDone(true, members(3));
    // An administrator has both extra tiles as well: 3 + 2 = 5.
    ASSERT_EQ(strip->tiles()->count(), 5);
    // The reply's list is empty in both rounds. Neither a failure nor an empty success may wipe
    // the members already on screen.
    for (bool ok : {false, true}) {
        strip->reload();
        service->membersDone(ok, {});
        EXPECT_EQ(strip->tiles()->count(), 5) << ok;
        EXPECT_EQ(strip->groupMemList().size(), 3);
    }
}

TEST_F(MemberStrip, AMemberWhoMayNotSeeMembersGetsNoRequestAndOnlyTheAddTile) {
    strip->setGroup(group("2", false, true));
    strip->reload();
    // reload() looks at the permission before it asks, so here no callback is waiting for an
    // answer.
    EXPECT_EQ(service->memberRequests, 0);
    EXPECT_EQ(kinds(), QStringList{"add"});
    EXPECT_EQ(strip->headerHeight(), w + 21);
    EXPECT_FALSE(strip->showMembers());

    strip->setGroup(group("2", false, false));
    EXPECT_EQ(strip->tiles()->count(), 0);
    // With the right to invite gone too there is no tile left, and the header keeps a height of 1,
    // not 0.
    EXPECT_EQ(strip->headerHeight(), 1);
}

TEST_F(MemberStrip, AMemberWithViewPermissionAsksWithItAndSeesTwentyMembers) {
    strip->setGroup(group("2", true, false));
    strip->reload();
    ASSERT_EQ(service->memberRequests, 1);
    EXPECT_TRUE(service->lastViewPermission);
    service->membersDone(true, members(20));
    // This member has no extra tile, so the 20 places all go to members.
    EXPECT_EQ(kinds().count("member"), 20);

    // The recorder has to exist before the route is opened, or there would be nothing to count.
    testsupport::RouteRecorder<Routes::FriendInfo> screens;
    // The tap starts a lookup of the member; the profile opens once the record has arrived.
    strip->iconClick(19);
    ASSERT_EQ(service->lookups, QStringList{"2019@5001"});
    auto user = std::make_shared<RosterElementEntity>();
    user->user_uid = QStringLiteral("2019");
    // Comes back below as addFriend in the route's arguments.
    user->addUserPermission = 1;
    service->lookupDone(user);
    ASSERT_EQ(screens.count<Routes::FriendInfo>(), 1u);
    EXPECT_EQ(screens.last<Routes::FriendInfo>().datas, user);
    EXPECT_FALSE(screens.last<Routes::FriendInfo>().canOpenChat);
    EXPECT_TRUE(screens.last<Routes::FriendInfo>().addFriend);
    EXPECT_TRUE(screens.last<Routes::FriendInfo>().isFromGroup);
}

TEST_F(MemberStrip, ALookupOpensNothingWhenEmptyOrWhenAnotherScreenIsInFront) {
    testsupport::RouteRecorder<Routes::FriendInfo> screens;
    strip->setGroup(group("0"));
    strip->reload();
    service->membersDone(true, members(3));
    strip->iconClick(2);
    // A lookup may end without a record, and then no profile opens.
    service->lookupDone(nullptr);
    EXPECT_EQ(screens.count<Routes::FriendInfo>(), 0u);

    strip->iconClick(2);
    // Pushed between the tap and its answer: a late reply must not open a profile over the screen
    // the user has moved on to.
    stack.nav->pushViewController(new PlaceholderViewController(QStringLiteral("Other")), false);
    auto user = std::make_shared<RosterElementEntity>();
    user->user_uid = QStringLiteral("2002");
    service->lookupDone(user);
    EXPECT_EQ(screens.count<Routes::FriendInfo>(), 0u);
}

TEST_F(MemberStrip, TheAddAndRemoveTilesAndTheMoreRow) {
    testsupport::RouteRecorder<Routes::GroupAllMembers, Routes::GroupAddMember, Routes::GroupRemoveMember> screens;
    strip->setGroup(group("0"));
    strip->reload();
    service->membersDone(true, members(3));
    // With 3 members, places 0 to 2 are members, 3 is add and 4 is remove.
    strip->iconClick(3);
    ASSERT_EQ(screens.count<Routes::GroupAddMember>(), 1u);
    EXPECT_EQ(screens.last<Routes::GroupAddMember>().group, strip->group());
    // Brings the host back to the front, so the next tap comes from the visible screen.
    stack.nav->popToRootViewControllerAnimated(false);
    strip->iconClick(4);
    ASSERT_EQ(screens.count<Routes::GroupRemoveMember>(), 1u);
    EXPECT_EQ(screens.last<Routes::GroupRemoveMember>().group, strip->group());
    // Add and remove go straight to their screens; a lookup belongs to a member's tile.
    EXPECT_TRUE(service->lookups.isEmpty());
    stack.nav->popToRootViewControllerAnimated(false);
    strip->groupMember();
    ASSERT_EQ(screens.count<Routes::GroupAllMembers>(), 1u);
    EXPECT_EQ(screens.last<Routes::GroupAllMembers>().datas, strip->group());
}

TEST_F(MemberStrip, NamesAreTheGroupNicknameUnlessBlank) {
    strip->setGroup(group("0"));
    strip->reload();
    // The second group nickname is spaces and a tab. It is not empty, so a check for emptiness
    // alone would put a blank name under the tile.
    service->membersDone(true, {member("1", "王芳", "2", "小王"), member("2", "李娜", "2", " \t ")});
    EXPECT_EQ(strip->tiles()->at(0).name, QStringLiteral("小王"));
    EXPECT_EQ(strip->tiles()->at(1).name, QStringLiteral("李娜"));
}

TEST_F(MemberStrip, AvatarsUseTheAccountsEpochRenewedOnEachVisitOnly) {
    // The epochs are static state, so values left by an earlier test are cleared first.
    MemberAvatarEpoch::resetForTests();
    strip->setGroup(group("0"));
    strip->reload();
    service->membersDone(true, members(2));
    const qint64 first = versionOf(strip->tiles()->at(0).avatar);
    EXPECT_EQ(first, MemberAvatarEpoch::current(service->uid));
    // A rebuild makes the tiles anew from the members at hand. A new number here would change the
    // addresses and make the pictures load again for no reason.
    strip->rebuild();
    EXPECT_EQ(versionOf(strip->tiles()->at(0).avatar), first);  // not on a rebuild
    strip->reload();
    service->membersDone(true, members(2));
    const qint64 second = versionOf(strip->tiles()->at(0).avatar);
    // Strictly greater, because an equal number would give the same address and the cached picture
    // would stay.
    EXPECT_GT(second, first);
    // An invitation elsewhere renews it for the next build; another account keeps its own.
    const qint64 other = MemberAvatarEpoch::current(QStringLiteral("200002"));
    const qint64 invited = MemberAvatarEpoch::renew(service->uid);
    EXPECT_GT(invited, second);
    EXPECT_EQ(MemberAvatarEpoch::current(QStringLiteral("200002")), other);
    // The account's epoch has moved on, but the strip still builds with the one it took at its
    // last reload.
    strip->rebuild();
    EXPECT_EQ(versionOf(strip->tiles()->at(0).avatar), second);
}

TEST_F(MemberStrip, OneUserHasOneAvatarOnEveryScreen) {
    // The device knows 2000 as "Ann Lee", picture version 42; nothing of 9999.
    ui::AvatarImages& avatars = ui::AvatarImages::instance();
    // The provider is a single instance for the process, so what earlier tests left in it is
    // cleared before the identities are set.
    avatars.clearForTesting();
    // Set before the strip builds its tiles. For an id other than 2000 the Identity goes back with
    // its defaults, which stands for a user the device does not know.
    avatars.setIdentities([](const QString& uid) {
        ui::AvatarImages::Identity who;
        if (uid == u"2000") {
            who.known = true;
            who.name = QStringLiteral("Ann Lee");
            who.version = 42;
        }
        return who;
    });
    // The destructor takes the lookup out of the shared provider however the test ends, also after
    // a fatal assertion.
    struct Restore {
        ~Restore() { ui::AvatarImages::instance().setIdentities({}); }
    } restore;
    strip->setGroup(group("0"));
    strip->reload();
    service->membersDone(true, members(2));

    // What each screen has of the user: a group nickname, a member list's epoch, a remark, the
    // conversation's name, an older version.
    const GroupMemberEntityPtr m = member(QStringLiteral("2000"), QStringLiteral("安"), "2", QStringLiteral("小安"));
    auto friendRecord = std::make_shared<RosterElementEntity>();
    friendRecord->user_uid = QStringLiteral("2000");
    friendRecord->nickname = QStringLiteral("Annie");
    friendRecord->buddyRemark = QStringLiteral("老同学");
    // Lower than the device's 42, so a screen that took the version from the record would give v=3
    // and be caught.
    friendRecord->avatarVersion = 3;
    MessageDto chat;
    chat.type = 0;
    chat.tid = QStringLiteral("2000");
    chat.name = QStringLiteral("老同学");
    const QString owner = QStringLiteral("100001");
    const ConversationRowContext rows = conversationRowContext(host->context());
    contacts::PersonalinfoViewController profile(Routes::FriendInfoArgs{friendRecord}, nullptr);

    // Name and version both come from the device's identity: 42 instead of the record's 3 or the
    // account's epoch, and Ann Lee instead of a nickname or remark, with the space written as %20.
    const QString expected = QStringLiteral("image://avatar/user/2000?v=42&name=Ann%20Lee");
    // The addresses are taken from the code that fills each screen, so a screen that goes its own
    // way shows up under its name.
    const std::pair<const char*, QString> screens[] = {
        {"member strip", strip->tiles()->at(0).avatar},
        {"member list", QunMemController::rowFor(*m, 0, owner, owner, MemberAvatarEpoch::current(service->uid)).avatar},
        {"mute list", GroupMuteRow::of(*m, owner, owner, 9).avatar},
        {"conversation row", ConversationRowModel::rowFor(chat, rows).avatar},
        {"contacts", ContactRowModel::rowOf(QStringLiteral("A"), friendRecord).avatar},
        {"friend picker", FriendPickRow::of(*friendRecord, QStringLiteral("A")).avatar},
        {"profile", profile.avatar()},
    };
    for (const auto& [screen, avatar] : screens) EXPECT_EQ(avatar, expected) << screen;

    // The generic silhouette only for a user the device has no record of.
    chat.tid = QStringLiteral("9999");
    EXPECT_TRUE(ConversationRowModel::rowFor(chat, rows).avatar.isEmpty());
}

TEST_F(MemberStrip, ARoleChangeRebuildsTheTiles) {
    auto g = group("0", false, false);
    strip->setGroup(g);
    strip->reload();
    service->membersDone(true, members(5));
    EXPECT_EQ(kinds().count("remove"), 1);
    g->role = QStringLiteral("2");
    // The same object is passed again with another role, so setGroup() must not skip its work
    // because the pointer has not changed.
    strip->setGroup(g);
    EXPECT_EQ(strip->tiles()->count(), 0);  // members hidden from an ordinary member
}

TEST_F(MemberStrip, ARoleTheRecordDoesNotBearOutOffersNoManagersTiles) {
    // Role texts outside 0, 1 and 2 count as an ordinary member's. Inviting is allowed, so the add
    // tile is there for either kind of user and the absence of remove is what shows the
    // difference.
    for (const char* role : {"", "3", "admin"}) {
        SCOPED_TRACE(role);
        strip->setGroup(group(QString::fromLatin1(role), false, true));
        EXPECT_EQ(kinds(), QStringList{"add"}) << "a member's tiles only";
    }
    auto g = group("1", false, true);
    // Role 1 alone would bring add and remove. With the signed-in user as owner the record
    // contradicts itself, and the strip falls back to the lesser rights.
    g->g_owner_user_uid = QStringLiteral("100001");  // the owner recorded as administrator
    strip->setGroup(g);
    EXPECT_EQ(kinds(), QStringList{"add"});
    g = group("0", false, true);
    g->g_owner_user_uid = QStringLiteral("200002");  // an owner's role in another's group
    strip->setGroup(g);
    EXPECT_EQ(kinds(), QStringList{"add"});
}

TEST_F(MemberStrip, TheInformationScreenGetsAStripThatFollowsItsRecordAndRole) {
    // The stack's parts as the subsystem provides them: the strip.
    stack.services.set<GroupInfoParts>(std::make_shared<GroupInfoParts>(GroupInfoParts{memberStripPart(), nullptr}));
    // The parts are registered first, then the environment is handed to the navigation controller,
    // and the screen is pushed last, so that it finds the strip part when it is set up.
    stack.nav->setEnvironment(stack.environment());
    auto g = group("0");
    g->g_owner_user_uid = QStringLiteral("100001");
    auto* screen = new QunViewinfoViewController(std::make_shared<groupstest::FakeGroupInfoService>(), {g, nullptr});
    stack.nav->pushViewController(screen, false);
    // Null if the screen has no strip or one of another class, and the assertion then stops the
    // test before part is used.
    auto* part = qobject_cast<GroupMemberStrip*>(screen->strip());
    ASSERT_TRUE(part);
    EXPECT_EQ(screen->stripView(), QUrl(QStringLiteral("qrc:/qt/qml/IMClient/Groups/GroupMemberStripView.qml")));
    EXPECT_EQ(part->group(), g);
    EXPECT_EQ(part->tiles()->count(), 2);  // add and remove; no account, so no members
    // Role and owner change together, so the record still agrees with itself. An ordinary member
    // without permissions has no tiles, and refreshDatas() is what carries the change to the
    // strip.
    g->role = QStringLiteral("2");
    g->g_owner_user_uid = QStringLiteral("200002");
    screen->refreshDatas();
    EXPECT_EQ(part->tiles()->count(), 0);
}

// ---- the view ----

using testsupport::NoAnimations;

TEST_F(MemberStrip, TheViewShowsTheTilesBadgesAndMoreRow) {
    NoAnimations still;
    groups::registerQmlTypes();
    strip->setGroup(group("0"));
    strip->reload();
    // Loaded once, ahead of both languages. Six members and two extra tiles make two rows, 2 * 77
    // + 18 + 45 = 217 high, which fits into the harness's 300.
    service->membersDone(true, {member("1", "Demo One", "0"), member("2", "王芳", "1", "芳芳"), member("3", "Zhang Wei"),
                                member("4", "陈静"), member("5", "Liu Yang"), member("6", "周杰")});
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        MLXLanguageManager::setUserLanguage(language);
        // Created inside the loop, after the language is set. It is gone before the next round and
        // before the fixture destroys the strip that the view uses.
        testsupport::QmlHarness h(QSize(375, 300));
        // The strip view is given a width and a controller by this small wrapper. The strip goes
        // in as an initial value because a required property has to be set at creation.
        QQuickItem* view = h.loadInline(
            "import QtQuick\nimport IMClient.UI\nimport IMClient.Groups\n"
            "Rectangle { width: 375; height: 300; color: Theme.groupedBackground\n"
            "  required property var strip\n"
            "  GroupMemberStripView { width: parent.width; controller: parent.strip } }",
            {{"strip", QVariant::fromValue(strip.get())}});
        ASSERT_TRUE(view);
        h.settle();
        // The group nickname stands in place of 王芳, in both languages, since names are data and
        // not translated.
        EXPECT_EQ(h.find("stripName1")->property("text").toString(), QStringLiteral("芳芳"));
        EXPECT_TRUE(h.find("stripBadge0")->isVisible());
        // Place 2 is an ordinary member: the badge item exists there but stays hidden.
        EXPECT_FALSE(h.find("stripBadge2")->isVisible());
        EXPECT_TRUE(h.find("stripMore")->isVisible());
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/groups-strip-%1.png").arg(language)));
        EXPECT_EQ(h.warnings(), QStringList());
    }
    // The setting is static and the fixture does not restore it, so the test does.
    MLXLanguageManager::resetSystemLanguage();
}

}  // namespace

}  // namespace test_group_strip
