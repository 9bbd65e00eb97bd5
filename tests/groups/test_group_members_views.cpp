// The member screens' views as the navigation stack shows them, in Chinese and in English: the
// all-members grid, the mention picker (use 5), the administrator setting (use 6) and the invite
// and remove pickers load without a QML warning, show their rows and badges, and are written as
// screenshots.
#include "GroupsViewSupport.h"
#include "FakeMemberService.h"

#include "foundation/MLXLanguageManager.h"
#include "groups/GroupsScreens.h"
#include "groups/members/GroupAllMemController.h"
#include "groups/members/GroupMemberPicker.h"
#include "groups/members/QunMemController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/ScreenStack.h"
#include "support/Wait.h"
#include "ui/QmlBridges.h"

#include <QDir>
#include <QQuickItem>
#include <functional>
#include <gtest/gtest.h>

using namespace groups;
using groupstest::FakeMemberService;

namespace {

using groupsviews::NoAnimations;

// Opens member screens against a fake service that holds eight members and four friends, and
// checks what their loaded QML shows. A test picks a controller, open() puts it on a navigation
// stack above a placeholder and loads the view, settle() lets it finish, and then items are looked
// up by object name and a screenshot is written. inBothLanguages() runs those steps once per
// language, with a new harness but the same service, window and stack. The language is a
// process-wide setting, so it is set before the view is loaded and reset when the fixture goes.
class MemberViews : public ::testing::Test {
protected:
    // Registers the QML types before a view is loaded. The signed-in user 100001 is the owner
    // (role 0), 100002 and 100004 are administrators (role 1) and the other five are ordinary
    // members (role 2). The row and badge counts in the tests depend on this table, so a change
    // here changes them too.
    MemberViews() {
        groups::registerQmlTypes();
        service->me.user_uid = "100001";
        service->me.nickname = "Demo One";
        group = FakeMemberService::group("g1", "100001", "0", "8");
        service->groups = {group};
        const std::vector<std::tuple<QString, QString, QString>> people{
            {"100001", "Demo One", "0"}, {"100002", "Demo Two", "1"}, {"100003", "李娜", "2"},
            {"100004", "王芳", "1"},      {"100005", "Zhang Wei", "2"}, {"100006", "陈静", "2"},
            {"100007", "Amy Chen", "2"},  {"100008", "周杰", "2"}};
        for (const auto& [uid, name, role] : people) service->members.append(FakeMemberService::member(uid, name, role));
        // Index 5 is 100006, 陈静, who is given a nickname for this group beside her own.
        service->members[5]->nickname_ingroup = "静静";
        // None of these four ids is among the members, so the invite picker has people to offer.
        for (const auto& [uid, name] : std::vector<std::pair<QString, QString>>{
                 {"200001", "欧阳娜娜"}, {"200002", "Ben"}, {"200003", "司马光"}, {"200004", "Lucy Liu"}})
            service->friends.append(FakeMemberService::friendOf(uid, name));
    }
    ~MemberViews() override { MLXLanguageManager::resetSystemLanguage(); }

    // Pushes the screen above a placeholder root without animation, then loads the whole
    // navigation view. The screen comes back with its own type, so that a test can call
    // selectCandidate() on it. A failed load is reported with EXPECT because a fatal ASSERT cannot
    // stand in a function that returns a value.
    template <class Screen>
    Screen* open(Screen* screen, testsupport::QmlHarness& h) {
        stack.window = &window;
        stack.show(new PlaceholderViewController(QStringLiteral("QunViewinfoViewController"), true));
        stack.nav->pushViewController(screen, false);
        EXPECT_TRUE(testsupport::loadNavigationView(h, stack.nav.get()));
        return screen;
    }
    void shoot(testsupport::QmlHarness& h, const QString& name, const QString& language) {
        groupsviews::shoot(h, QStringLiteral("group-members-%1-%2.png").arg(name, language), name);
    }
    // isVisible() is also false under a hidden parent, so items that exist without being shown are
    // left out of the count.
    static int visibleCount(testsupport::QmlHarness& h, const QString& objectName) {
        int n = 0;
        for (QQuickItem* item : h.findAll(objectName))
            if (item->isVisible()) ++n;
        return n;
    }
    // The language is set before check runs, so a check that creates its harness and view inside
    // has the right texts from the start.
    void inBothLanguages(const std::function<void(const QString& language)>& check) {
        for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
            MLXLanguageManager::setUserLanguage(language);
            check(language);
        }
    }

    // Declared before the stack, which keeps its address: members are destroyed in reverse order,
    // so the stack goes first while the window still exists.
    UIWindow window;
    testsupport::ScreenStack stack;
    std::shared_ptr<FakeMemberService> service = std::make_shared<FakeMemberService>();
    GroupEntityPtr group;
};

TEST_F(MemberViews, TheGrid) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        open(new GroupAllMemController(service, {group}), h);
        h.settle();
        // The eight members and two more tiles.
        EXPECT_EQ(visibleCount(h, "memberTile"), 10);
        EXPECT_EQ(visibleCount(h, "tileBadge"), 3);  // the owner and two administrators
        shoot(h, "grid", language);
    });
}

TEST_F(MemberViews, LongNamesUseTheTilesWholeWidthAndAreCutOnlyWhenTheyDoNotFit) {
    NoAnimations still;
    // Replaces the fixture's people before the screen is opened: the owner, Member 2 to Member 14
    // and two long names make 16.
    service->members.clear();
    service->members.append(FakeMemberService::member("100001", "Demo One", "0"));
    // The number is padded to two digits, so 2 gives 100002 and 14 gives 100014, which leaves
    // 100015 and 100016 for the long names.
    for (int i = 2; i <= 14; ++i)
        service->members.append(FakeMemberService::member(QStringLiteral("1000%1").arg(i, 2, 10, QLatin1Char('0')),
                                                          QStringLiteral("Member %1").arg(i), "2"));
    service->members.append(FakeMemberService::member("100015", "Alexandria Konstantinopoulou", "2"));
    service->members.append(FakeMemberService::member("100016", "欧阳娜娜娜娜娜娜", "2"));
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        open(new GroupAllMemController(service, {group}), h);
        h.settle();
        QStringList cut, whole;
        for (QQuickItem* name : h.findAll("tileName")) {
            // Tiles with empty text are passed over: they have no name to judge and would put
            // blanks into the list of whole names.
            if (!name->isVisible() || name->property("text").toString().isEmpty()) continue;
            const QString text = name->property("text").toString();
            (name->property("truncated").toBool() ? cut : whole) << text;
        }
        // "Member 2" to "Member 9" fit a tile's width (they were cut to "Memb…" in the picture's
        // width); a name wider than the tile is cut at its end.
        for (int i = 2; i <= 9; ++i) EXPECT_TRUE(whole.contains(QStringLiteral("Member %1").arg(i))) << i;
        EXPECT_TRUE(cut.contains(QStringLiteral("Alexandria Konstantinopoulou")));
        for (QQuickItem* name : h.findAll("tileName"))
            if (name->isVisible() && !name->property("text").toString().isEmpty()) {
                // Checked apart from truncated, because a name cut in its middle would count as
                // truncated too.
                EXPECT_EQ(name->property("elide").toInt(), int(Qt::ElideRight));
            }
        shoot(h, "long-names", language);
    });
}

TEST_F(MemberViews, TheMentionPicker) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        open(new QunMemController(service, {5, "g1", false, nullptr}), h);
        h.settle();
        // One row more than the service has members.
        EXPECT_EQ(visibleCount(h, "memberRow"), 9);
        // The fixture has two administrators, yet this use shows no badge for them.
        EXPECT_EQ(visibleCount(h, "adminBadge"), 0);
        shoot(h, "mention", language);
    });
}

TEST_F(MemberViews, TheAdministratorSetting) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        // The same controller class as the mention picker; the arguments alone turn it into the
        // administrator setting, where badges appear.
        open(new QunMemController(service, {6, "g1", true, nullptr}), h);
        h.settle();
        EXPECT_EQ(visibleCount(h, "adminBadge"), 2);
        EXPECT_EQ(visibleCount(h, "ownerBadge"), 1);
        // The signed-in user is the owner, so 100001 accounts for both the owner badge and this
        // one.
        EXPECT_EQ(visibleCount(h, "myselfBadge"), 1);
        shoot(h, "administrators", language);
    });
}

TEST_F(MemberViews, TheEmptyList) {
    NoAnimations still;
    // Cleared before the screen is opened, so its first load finds nobody and the hint has to
    // appear without a later change to the list.
    service->members.clear();
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        open(new QunMemController(service, {6, "g1", true, nullptr}), h);
        h.settle();
        EXPECT_TRUE(h.find("emptyHint")->isVisible());
        shoot(h, "empty", language);
    });
}

TEST_F(MemberViews, TheInvitePicker) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(new GroupAddMemberViewController(service, {group, {}}), h);
        // Picked by user id once the view is loaded; settle() then lets the button's title and the
        // strip of picked people catch up before they are read.
        screen->selectCandidate("200001");
        screen->selectCandidate("200003");
        h.settle();
        EXPECT_EQ(h.find("doneBtn")->property("title").toString(),
                  language == "en" ? QStringLiteral("Done(2)") : QStringLiteral("完成(2)"));
        // Two picked people give 47 * 2 + 4 = 98.
        EXPECT_EQ(h.find("pickedStrip")->width(), 47 * 2 + 4);
        shoot(h, "invite", language);
    });
}

TEST_F(MemberViews, TheRemovePicker) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(new GroupRemoveMemberViewController(service, {group, {}}), h);
        screen->selectCandidate("100005");
        h.settle();
        // One row fewer than the eight members, counted after a candidate has been selected.
        EXPECT_EQ(visibleCount(h, "candidateRow"), 7);
        shoot(h, "remove", language);
    });
}

}  // namespace
