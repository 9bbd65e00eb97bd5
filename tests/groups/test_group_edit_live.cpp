// The group editors against the local server, with demo1 (owner of the demo group) signed in as a
// headless account and demo2 (a member) on a bare IM link: the owner renames the group and the
// server has the name; the owner edits the notice and announces it; the member receives the text
// that mentions everyone as a group chat message; the member's notice view shows the server's
// notice with its editor and time.
#include "engine/EngineFixture.h"

#include "engine/ConversationManager.h"
#include "groups/edit/GroupEditService.h"
#include "groups/edit/QunMsgEditController.h"
#include "groups/notice/GroupNoticeViewController.h"
#include "server/HttpRestHelper.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/GroupsRoutes.h"
#include "support/DevUser.h"
#include "support/ScreenStack.h"
#include "transport/RawImClient.h"
#include "ui/Alerts.h"

using namespace groups;

namespace {

class GroupEditLive : public enginetest::EngineTest {
protected:
    GroupEntityPtr fetchGroup(const QString& gid) {
        GroupEntityPtr out;
        bool answered = false;
        account->httpRestHelper()->submitGetGroupInfoToServer(gid, demo1.uid, [&](bool, GroupEntityPtr g) {
            out = g;
            answered = true;
        });
        EXPECT_TRUE(testsupport::waitUntil([&] { return answered; }, 20000));
        return out;
    }
    QunMsgEditController* push(int type, const GroupEntityPtr& g) {
        Routes::GroupInfoEditArgs args{type, g};
        args.resultBack = [this](int request, int result) { results << QPair<int, int>(request, result); };
        auto* screen = new QunMsgEditController(GroupEditService::overAccount(account), args);
        stack.nav->pushViewController(screen, false);
        return screen;
    }

    testsupport::ScreenStack stack;
    QList<QPair<int, int>> results;
};

TEST_F(GroupEditLive, TheOwnerRenamesAndAnnouncesTheNoticeAndTheMemberReadsIt) {
    signIn();
    RawImClient member;
    ASSERT_TRUE(member.open(server->imAddress()));
    ASSERT_NE(member.signIn(demo2.uid, demo2.token), 0);
    const QString gid = demoGroup();
    const GroupEntityPtr g = fetchGroup(gid);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->role, QStringLiteral("0"));
    UIWindow window(clock);
    stack.window = &window;
    stack.timers = clock;
    stack.show(new PlaceholderViewController(QStringLiteral("QunViewinfoViewController")));

    // The name.
    auto* rename = push(QunMsgEditController::kName, g);
    rename->editText(QStringLiteral("周末徒步群"));
    rename->doSave();
    ASSERT_TRUE(testsupport::waitUntil([&] { return g->g_name == QStringLiteral("周末徒步群"); }, 20000));
    EXPECT_NE(stack.nav->topViewController(), rename);
    EXPECT_EQ(fetchGroup(gid)->g_name, QStringLiteral("周末徒步群"));

    // The notice, announced to everyone.
    const QString notice = QStringLiteral("周六早上 8 点在地铁站集合，记得带水。");
    auto* editor = push(QunMsgEditController::kNotice, g);
    editor->editText(notice);
    editor->doSave();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.alerts()->top() != nullptr; }, 20000));
    EXPECT_EQ(g->g_notice, notice);
    EXPECT_EQ(g->g_notice_updateuid, demo1.uid);
    bool digits = false;
    g->g_notice_updatetime.toLongLong(&digits);
    EXPECT_TRUE(digits) << g->g_notice_updatetime.toStdString();
    auto* alert = qobject_cast<UIAlertController*>(window.alerts()->top());
    ASSERT_TRUE(alert);
    alert->tapAction(1);
    EXPECT_EQ(results, (QList<QPair<int, int>>{{4, -1}}));
    EXPECT_NE(stack.nav->topViewController(), editor);

    const QString announced = QStringLiteral("@所有人\n【群公告】") + notice;
    const auto got = member.waitFor(
        [&](const QJsonObject& p) { return p.value("txt").toString() == announced; }, 20000);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->value("type").toInt(), 2);
    EXPECT_EQ(got->value("gId").toString(), gid);
    EXPECT_EQ(got->value("fid").toString(), demo1.uid);

    // The member opens the notice as the server gives it.
    auto demo2User = testsupport::DevUser::signIn(*server, QStringLiteral("demo2"));
    const auto reply = demo2User->post(QStringLiteral("api/group/groupInformation"),
                                       {{"groupId", gid}, {"userUid", demo2User->uid()}});
    ASSERT_TRUE(reply.ok);
    const GroupEntityPtr seen = HttpRestHelper::groupFromReply(reply.data);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->g_name, QStringLiteral("周末徒步群"));
    GroupNoticeViewController view({seen});
    EXPECT_EQ(view.notice(), notice);
    EXPECT_FALSE(view.editorAvatar().isEmpty());
    EXPECT_TRUE(view.editTime().startsWith(QDate::currentDate().toString(QStringLiteral("yyyy"))));
}

}  // namespace
