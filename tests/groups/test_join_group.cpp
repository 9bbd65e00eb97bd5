// The join page of a group card or link: it fills from the group its opener fetched and fetches
// only without one; a member goes to the chat; a non-member joins by the inviter with the user id
// as a JSON number; a missing inviter, or ids that are not plain ids, send nothing; a join after a
// failed fetch opens the chat of the card's group id.
#include "FakeQunService.h"

#include "groups/join/AddQunInfoController.h"
#include "server/HttpRestHelper.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ChatRoutes.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace groups;
using groupstest::FakeQunService;

namespace {

// Drives the join page against a fake service that holds each request open until the test answers
// it through informationDone() or joinDone(). This lets a test look at the page between request
// and answer, or tap twice in that gap. A test therefore has to trigger the request first, by
// showing the page without a group or by addGroupAction(), and answer it afterwards. The service's
// log shows what was sent, and the recorder shows whether a chat was opened.
class JoinGroupTest : public ::testing::Test {
protected:
    // A null group makes the page fetch on its own as it is shown. The root below gives the stack
    // something to keep when the page removes itself.
    AddQunInfoController* show(const QString& gid, const QString& inviteId, const GroupEntityPtr& group) {
        stack.window = &window;
        stack.show(new PlaceholderViewController(QStringLiteral("Root")));
        auto* page = new AddQunInfoController(service, gid, inviteId, group);
        stack.nav->pushViewController(page, false);
        return page;
    }

    std::shared_ptr<FakeQunService> service = std::make_shared<FakeQunService>();
    testsupport::RouteRecorder<Routes::GroupChat> screens;
    UIWindow window;
    testsupport::ScreenStack stack;
};

TEST_F(JoinGroupTest, FillsFromTheOpenersGroupWithoutAFetch) {
    // The line feed in the name must not reach the page: "摄影\n爱好者" is shown as "摄影爱好者".
    auto g = FakeQunService::group("5001", "摄影\n爱好者", "200", false);
    g->g_member_count = "12";
    AddQunInfoController* page = show("5001", "200", g);
    EXPECT_TRUE(service->log->callsOf("groupInformation").isEmpty());
    EXPECT_EQ(page->title(), "加入群");
    EXPECT_EQ(page->groupName(), "摄影爱好者");
    EXPECT_EQ(page->groupPeople(), "(12)人");
    // A prefix check, since a version may follow the group's id in the avatar's URL.
    EXPECT_TRUE(page->avatar().startsWith("image://avatar/group/5001"));
    EXPECT_TRUE(page->errorText().isEmpty());
}

TEST_F(JoinGroupTest, ANonMemberJoinsByTheInviterAndLandsInTheChat) {
    AddQunInfoController* page = show("5001", "200", nullptr);
    const auto fetched = service->log->callsOf("groupInformation");
    ASSERT_EQ(fetched.size(), 1);
    // The fetch names the signed-in user, 100001, because the answer depends on whether that user
    // is a member.
    EXPECT_EQ(fetched[0].value("uid"), "100001");
    service->informationDone(true, FakeQunService::group("5001", "摄影爱好者", "200", false));
    EXPECT_EQ(page->groupName(), "摄影爱好者");
    // For a non-member the answer fills the page and goes no further: the join waits for the
    // button.
    EXPECT_EQ(stack.nav->topViewController(), page);

    page->addGroupAction();
    ASSERT_EQ(service->log->callsOf("sweepQRcodeGroup").size(), 1);
    EXPECT_EQ(service->log->callsOf("sweepQRcodeGroup")[0].value("gid"), "5001");
    EXPECT_EQ(service->log->callsOf("sweepQRcodeGroup")[0].value("inviteId"), "200");
    service->joinDone(true);
    EXPECT_TRUE(window.toast()->texts().contains("加群成功"));
    ASSERT_EQ(screens.count<Routes::GroupChat>(), 1u);
    EXPECT_EQ(screens.last<Routes::GroupChat>().gid, "5001");
    // The route's name comes from the fetched group, as the join's answer carries only success or
    // failure here.
    EXPECT_EQ(screens.last<Routes::GroupChat>().gname, "摄影爱好者");
    // The page stays below the chat.
    EXPECT_TRUE(stack.nav->viewControllers().contains(page));
}

TEST_F(JoinGroupTest, AMemberGoesToTheChat) {
    AddQunInfoController* page = show("5001", "200", nullptr);
    // The last argument marks the user as a member, which sends the page straight on to the chat.
    service->informationDone(true, FakeQunService::group("5001", "老朋友", "200", true));
    ASSERT_EQ(screens.count<Routes::GroupChat>(), 1u);
    EXPECT_EQ(screens.last<Routes::GroupChat>().gid, "5001");
    // Unlike after a join, the page leaves the stack, so going back from the chat does not return
    // to a join page the member has no use for.
    EXPECT_FALSE(stack.nav->viewControllers().contains(page));
    EXPECT_TRUE(service->log->callsOf("sweepQRcodeGroup").isEmpty());
}

TEST_F(JoinGroupTest, AMissingInviterSendsNothing) {
    // A null and an empty QString are different values to isNull(), and both have to count as a
    // missing inviter.
    for (const QString& inviter : {QString(), QStringLiteral("")}) {
        AddQunInfoController* page = show("5001", inviter, FakeQunService::group("5001", "群", "200", false));
        page->addGroupAction();
        EXPECT_TRUE(service->log->callsOf("sweepQRcodeGroup").isEmpty());
        EXPECT_TRUE(window.toast()->texts().contains("邀请人ID为空"));
    }
}

TEST_F(JoinGroupTest, IdsThatAreNotPlainIdsSendNothing) {
    struct Case {
        QString gid, inviteId;
    };
    // Each pair has one bad id: extra query text, a path, an empty id, trailing words, full-width
    // digits, a sign, or 40 digits. The full-width "５００１" matters because QChar::isDigit() accepts
    // such digits, so the check has to be for ASCII ones.
    const std::vector<Case> cases{{"5001&type=user", "200"}, {"../5001", "200"}, {"", "200"},
                                  {"5001", "200 OR 1"},     {"５００１", "200"}, {"5001", "-200"},
                                  {QString(40, QLatin1Char('1')), "200"}};
    for (const Case& c : cases) {
        // Emptied per case, so that the check below covers this page's requests alone.
        service->log->clear();
        AddQunInfoController* page = show(c.gid, c.inviteId, FakeQunService::group(c.gid, "群", "200", false));
        EXPECT_FALSE(page->errorText().isEmpty()) << c.gid.toStdString() << " " << c.inviteId.toStdString();
        // A group was handed over, yet its name is not shown: the id check comes before filling
        // the page.
        EXPECT_TRUE(page->groupName().isEmpty());
        page->addGroupAction();
        // The whole log is checked and not just the join calls, so a fetch with a bad id would
        // fail here too.
        EXPECT_TRUE(service->log->isEmpty()) << c.gid.toStdString() << " " << c.inviteId.toStdString();
        EXPECT_TRUE(window.toast()->texts().contains("无效的群二维码"));
    }
    // The counterpart to the refusals: 13 digits pass, while the 40 above do not, so the length
    // limit must leave room for ids of this size.
    EXPECT_TRUE(AddQunInfoController::isPlainId("1797525251854"));
}

TEST_F(JoinGroupTest, AJoinAfterAFailedFetchOpensTheCardsGroup) {
    AddQunInfoController* page = show("5001", "200", nullptr);
    // The failed fetch leaves the page without a group, but the join needs just the two ids it was
    // opened with. The chat's gid therefore has to come from the card and not from the missing
    // group.
    service->informationDone(false, nullptr);
    EXPECT_TRUE(page->groupName().isEmpty());
    page->addGroupAction();
    service->joinDone(true);
    ASSERT_EQ(screens.count<Routes::GroupChat>(), 1u);
    EXPECT_EQ(screens.last<Routes::GroupChat>().gid, "5001");
}

TEST_F(JoinGroupTest, ARefusedJoinKeepsThePageForAnotherTry) {
    AddQunInfoController* page = show("5001", "200", FakeQunService::group("5001", "群", "200", false));
    page->addGroupAction();
    page->addGroupAction();  // one request at a time
    EXPECT_EQ(service->log->callsOf("sweepQRcodeGroup").size(), 1);
    // A refusal has to end the request in progress. If it did not, the next tap would be dropped
    // like the second one above and the count would stay at 1 instead of reaching 2.
    service->joinDone(false);
    EXPECT_EQ(screens.count<Routes::GroupChat>(), 0u);
    page->addGroupAction();
    EXPECT_EQ(service->log->callsOf("sweepQRcodeGroup").size(), 2);
}

}  // namespace
