// The groups screens' views as the navigation stack shows them, in Chinese and in English: the
// list, the empty list, the picker with picks and the join page load without a QML warning, bind
// to their screens, and are written as screenshots.
#include "GroupsViewSupport.h"
#include "FakeQunService.h"

#include "foundation/MLXLanguageManager.h"
#include "groups/GroupsScreens.h"
#include "groups/create/QunSelectMemberViewController.h"
#include "groups/join/AddQunInfoController.h"
#include "groups/list/QunsController.h"
#include "shell/app/AppWindow.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "support/QmlNavigation.h"
#include "support/QmlHarness.h"
#include "support/ScreenStack.h"
#include "support/Wait.h"
#include "ui/QmlBridges.h"

#include <QDir>
#include <QQuickItem>
#include <functional>
#include <gtest/gtest.h>

using namespace groups;
using groupstest::FakeQunService;

namespace {

using groupsviews::NoAnimations;

// Loads the real QML of each screen through a navigation stack and checks what is visible in it,
// once per language. The harness is local to each language pass while the stack and the service
// belong to the fixture, so a view is destroyed before the screens it is bound to. Each pass opens
// a new screen after the language has been switched, then finds items by their objectName, which
// makes those names in the QML part of what these tests rely on.
class GroupsViews : public ::testing::Test {
protected:
    // The types have to be known to the QML engine before the first view that uses them is loaded.
    GroupsViews() { groups::registerQmlTypes(); }
    // The chosen language outlasts the test, so it is put back for the tests that follow.
    ~GroupsViews() override { MLXLanguageManager::resetSystemLanguage(); }

    template <class Screen>
    Screen* open(Screen* screen, testsupport::QmlHarness& h) {
        stack.window = &window;
        // A root below the screen gives the stack the same shape as in use, where the list or page
        // is pushed over another screen.
        stack.show(new PlaceholderViewController(QStringLiteral("ContactViewController"), true));
        stack.nav->pushViewController(screen, false);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns the screen. A failed load therefore does not stop the caller.
        EXPECT_TRUE(testsupport::loadNavigationView(h, stack.nav.get()));
        return screen;
    }
    void shoot(testsupport::QmlHarness& h, const QString& name, const QString& language) {
        // The language is part of the file name, so the two passes do not overwrite each other:
        // "list" in English gives groups-list-en.png.
        groupsviews::shoot(h, QStringLiteral("groups-%1-%2.png").arg(name, language), name);
    }
    static QStringList texts(testsupport::QmlHarness& h, const QString& objectName) {
        QStringList out;
        // Hidden items are skipped, so the result is what a user can read and not what the QML
        // merely holds.
        for (QQuickItem* item : h.findAll(objectName))
            if (item->isVisible()) out << item->property("text").toString();
        return out;
    }
    void inBothLanguages(const std::function<void(const QString& language)>& check) {
        for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
            // The switch comes before the check creates its screen, so texts that are set at
            // creation are also in the right language.
            MLXLanguageManager::setUserLanguage(language);
            check(language);
        }
    }
    void fillGroups() {
        service->list.clear();
        // The one group owned by 100001, the signed-in user, so one owner badge is expected. It is
        // also added first, and the list test reads its creator line from the first row.
        auto own = FakeQunService::group("1001", "产品讨论组", "100001");
        own->createUserName = "Demo One";
        own->g_owner_name = "Demo One";
        auto hiking = FakeQunService::group("1002", "Weekend Hiking");
        hiking->g_owner_name = "Zhang Wei";
        hiking->isCert = "1";
        auto club = FakeQunService::group("1003", "读书会 Book Club");
        club->g_owner_name = "陈静";
        auto notices = FakeQunService::group("1004", "Notices 通知");
        notices->g_owner_name = "赵磊";
        // The one muted group, which accounts for the single bell the list test expects. Muting
        // another one here changes that count.
        notices->mute = true;
        auto family = FakeQunService::group("1005", "大家庭 Big Family");
        family->g_owner_name = "Liu Yang";
        for (const auto& g : {own, hiking, club, notices, family}) service->list.add(g, false);
    }

    std::shared_ptr<FakeQunService> service = std::make_shared<FakeQunService>();
    UIWindow window;
    testsupport::ScreenStack stack;
};

TEST_F(GroupsViews, TheList) {
    NoAnimations still;
    fillGroups();
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(new QunsController(service), h);
        EXPECT_EQ(texts(h, "groupName").size(), 5);
        // first() needs at least one visible label. The colon is the full-width one in both
        // languages.
        EXPECT_EQ(texts(h, "creatorLine").first(),
                  language == "en" ? QStringLiteral("Creator：Demo One") : QStringLiteral("创建人：Demo One"));
        int owners = 0, bells = 0;
        // A row may hold its badge hidden, so visibility is summed: each bool adds 0 or 1, and
        // finding the item alone proves nothing.
        for (QQuickItem* i : h.findAll("ownerBadge")) owners += i->isVisible();
        for (QQuickItem* i : h.findAll("muteBell")) bells += i->isVisible();
        EXPECT_EQ(owners, 1);
        EXPECT_EQ(bells, 1);
        EXPECT_EQ(screen->title(), language == "en" ? QStringLiteral("Groups(5)") : QStringLiteral("群组(5)"));
        shoot(h, "list", language);
    });
}

TEST_F(GroupsViews, TheEmptyList) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        // fillGroups() is not called, so the service has no groups and the hint takes the place of
        // the rows.
        open(new QunsController(service), h);
        EXPECT_EQ(texts(h, "emptyHintText"),
                  QStringList{language == "en" ? QStringLiteral("You have not created or joined a group yet")
                                               : QStringLiteral("还未创建或加入群聊")});
        shoot(h, "list-empty", language);
    });
}

TEST_F(GroupsViews, ThePickerWithPicks) {
    NoAnimations still;
    // The friends are added once, outside the language loop, because both passes share the service
    // and would otherwise add them twice. The names mix Chinese and Latin script.
    for (const auto& [uid, name] : std::vector<std::pair<QString, QString>>{{"301", "李娜"},
                                                                            {"302", "王芳"},
                                                                            {"303", "Zhang Wei"},
                                                                            {"304", "陈静"},
                                                                            {"305", "Amy"},
                                                                            {"306", "Bob"},
                                                                            {"307", "周杰"}})
        service->addFriend(uid, name);
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(new QunSelectMemberViewController(service, QString()), h);
        screen->selectFriend("301");
        screen->selectFriend("303");
        screen->selectFriend("305");
        // Lets the bindings and the layout catch up with the three picks before the title and the
        // width are read.
        h.settle();
        EXPECT_EQ(h.find("doneBtn")->property("title").toString(),
                  language == "en" ? QStringLiteral("Done(3)") : QStringLiteral("完成(3)"));
        // For the three picks, 47 * 3 + 4 = 145. Picking another number of friends above means
        // changing the 3 here and in the button's title.
        EXPECT_EQ(h.find("pickedStrip")->width(), 47 * 3 + 4);
        shoot(h, "picker", language);
        // With picks made, done() first asks for the group's name, so the second screenshot shows
        // that prompt over the same picker.
        screen->done();
        shoot(h, "picker-name", language);
        // Closes the prompt without creating a group, so neither pass sends anything or leaves the
        // page.
        screen->cancelName();
    });
}

TEST_F(GroupsViews, TheJoinPage) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        // The last argument makes the user a non-member, otherwise the page would go on to the
        // chat. Handing the group over lets the page fill at once, with no fetch to answer. The
        // group is built anew for each language.
        auto g = FakeQunService::group("1006", "摄影爱好者 Photography", "200", false);
        g->g_member_count = "3";
        open(new AddQunInfoController(service, "1006", "200", g), h);
        EXPECT_EQ(texts(h, "joinGroupName"), QStringList{"摄影爱好者 Photography"});
        EXPECT_EQ(texts(h, "joinGroupPeople"),
                  QStringList{language == "en" ? QStringLiteral("(3) members") : QStringLiteral("(3)人")});
        shoot(h, "join", language);
    });
}

}  // namespace
