// The group information screen against the local server, with demo1 signed in as a headless
// account and the screen opened through the factory as the group chat opens it: the owner's
// switches and interval reach the server; a member sees two sections; an administrator's rename
// is refused by the screen and, sent directly, by the server; a new group picture is stored and
// shows in the groups list at its new version.
#include "engine/EngineFixture.h"

#include "groups/GroupsScreens.h"
#include "groups/QunService.h"
#include "groups/info/QunViewinfoViewController.h"
#include "groups/list/QunsController.h"
#include "server/HttpService.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/GroupsRoutes.h"
#include "support/DevUser.h"
#include "support/RouteRecorder.h"
#include "shell/services/ServiceRegistry.h"
#include "support/ScreenStack.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace groups;

namespace {

class GroupInfoLive : public enginetest::EngineTest {
protected:
    // A group of `owner` with the other demo user in it; its id.
    static QString createGroup(testsupport::DevUser& owner, const QString& member, const QString& name) {
        const auto r = owner.post(QStringLiteral("api/group/createGroupChat"),
                                  {{"gName", name}, {"members", QStringLiteral(R"([{"userUid":%1}])").arg(member)}});
        EXPECT_TRUE(r.ok);
        return r.data.toMap().value("gId").toString();
    }
    // The group as the server reports it to `who`.
    static QVariantMap groupOnServer(testsupport::DevUser& who, const QString& gid) {
        return who.post(QStringLiteral("api/group/groupInformation"), {{"groupId", gid}, {"userUid", who.uid()}})
            .data.toMap();
    }
    // The group chat's step before it opens the screen: the record fetched again.
    GroupEntityPtr fetch(const QString& gid) {
        GroupEntityPtr group;
        bool done = false;
        QunService::overAccount(account)->groupInformation(gid, account->loginRostoer().user_uid,
                                                           [&](bool, const GroupEntityPtr& g) {
                                                               group = g;
                                                               done = true;
                                                           });
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 20000));
        return group;
    }
    // The group reached the device's list (its creation notice arrives on its own).
    bool listed(const QString& gid) {
        return testsupport::waitUntil([&] { return account->qunProvider()->getGroupInfoByGid(gid) != nullptr; }, 20000);
    }
    QunViewinfoViewController* open(const GroupEntityPtr& group) {
        stack.window = &window;
        // The groups' services over the signed-in account; the shared areas stay recording fakes.
        stack.services = *ServiceRegistry::make(account);
        if (!stack.nav) stack.show(new PlaceholderViewController(QStringLiteral("GroupTalkController")));
        ViewControllerFactory::goGroupInfoViewController(stack.nav.get(), group, [](bool) {});
        auto* screen = qobject_cast<QunViewinfoViewController*>(stack.nav->topViewController());
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    static int rowOf(QunViewinfoViewController* s, const QString& title) { return s->rows()->indexOf(title); }
    static bool idle(QunViewinfoViewController* s, const QString& title) { return !s->requestRunning(title); }
    bool flipAndWait(QunViewinfoViewController* s, const QString& title) {
        s->switchClicked(rowOf(s, title));
        return testsupport::waitUntil([&] { return idle(s, title); }, 20000);
    }

    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    testsupport::RouteRecorder<Routes::GroupInfoEdit> editors;
    UIWindow window;
    testsupport::ScreenStack stack;
};

TEST_F(GroupInfoLive, TheOwnersSwitchesAndIntervalReachTheServer) {
    groups::install();
    signIn();
    auto me = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
    const QString gid = createGroup(*me, demo2.uid, QStringLiteral("徒步小队"));
    ASSERT_FALSE(gid.isEmpty());
    ASSERT_TRUE(listed(gid));
    const QString versionBefore = account->loginUser().avatarVersion;

    auto* screen = open(fetch(gid));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->roleFlag(), 0);
    EXPECT_EQ(screen->sectionCount(), 4);

    const QVariantMap before = groupOnServer(*me, gid);
    ASSERT_TRUE(flipAndWait(screen, "新消息提醒"));
    ASSERT_TRUE(flipAndWait(screen, "全体禁言"));
    ASSERT_TRUE(flipAndWait(screen, "开放互加好友"));
    ASSERT_TRUE(flipAndWait(screen, "查看群成员资料"));
    ASSERT_TRUE(flipAndWait(screen, "开放邀请成员"));
    screen->didSelectRow(rowOf(screen, "发言间隔限制"));
    ASSERT_TRUE(screen->sheetOpen());
    screen->sheetChose(3);  // "间隔10秒"
    ASSERT_TRUE(testsupport::waitUntil([&] { return idle(screen, "发言间隔限制"); }, 20000));

    const QVariantMap after = groupOnServer(*me, gid);
    EXPECT_EQ(after.value("mute").toBool(), !before.value("mute").toBool());
    EXPECT_TRUE(after.value("mute").toBool());
    EXPECT_EQ(after.value("groupBannedState").toInt(), 0);  // everyone muted
    EXPECT_NE(after.value("addUserPermission").toInt(), before.value("addUserPermission").toInt());
    EXPECT_NE(after.value("viewUserInfoPermission").toInt(), before.value("viewUserInfoPermission").toInt());
    EXPECT_NE(after.value("inviteUserPermission").toInt(), before.value("inviteUserPermission").toInt());
    EXPECT_EQ(after.value("delaySendMsgPermission").toString(), "10");
    // The screen and the device agree with the server.
    EXPECT_FALSE(screen->rows()->find("新消息提醒")->switchOn);
    EXPECT_TRUE(screen->rows()->find("全体禁言")->switchOn);
    EXPECT_EQ(screen->rows()->find("发言间隔限制")->info, "10");
    ASSERT_NE(account->qunProvider()->getGroupInfoByGid(gid), nullptr);
    EXPECT_TRUE(account->qunProvider()->getGroupInfoByGid(gid)->mute);

    // Turning mute-everyone off again is a notice too; the server agrees.
    ASSERT_TRUE(flipAndWait(screen, "全体禁言"));
    EXPECT_EQ(groupOnServer(*me, gid).value("groupBannedState").toInt(), 1);
    // The visit did not touch the user's own avatar version.
    EXPECT_EQ(account->loginUser().avatarVersion, versionBefore);
}

TEST_F(GroupInfoLive, AMemberSeesTwoSectionsAndAnAdministratorsRenameIsRefusedTwice) {
    groups::install();
    signIn();
    auto owner = testsupport::DevUser::signIn(*server, QStringLiteral("demo2"));
    auto me = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
    const QString gid = createGroup(*owner, demo1.uid, QStringLiteral("读书会"));
    ASSERT_FALSE(gid.isEmpty());

    auto* member = open(fetch(gid));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->roleFlag(), 2);
    EXPECT_EQ(member->sectionCount(), 2);
    EXPECT_EQ(member->dataList().at(1), QStringList{"本群公告"});
    // A member's avatar row does nothing; the direct request is refused.
    member->didSelectRow(rowOf(member, "群头像"));
    EXPECT_FALSE(member->sheetOpen());
    EXPECT_FALSE(me->post(QStringLiteral("api/group/updateGroup"),
                          {{"groupId", gid}, {"groupAvatar", "http://127.0.0.1/download/00000000000000000000000000000000/x.jpg"}})
                     .ok);

    // Appointed administrator: the record fetched again has three sections.
    ASSERT_TRUE(owner->post(QStringLiteral("api/group/groupAdministrator"),
                            {{"groupId", gid}, {"userUid", demo1.uid}, {"role", "1"}})
                    .ok);
    const GroupEntityPtr again = fetch(gid);
    ASSERT_NE(again, nullptr);
    member->group()->role = again->role;
    member->viewWillAppear();
    EXPECT_EQ(member->roleFlag(), 1);
    EXPECT_EQ(member->sectionCount(), 3);

    member->didSelectRow(rowOf(member, "群名称"));
    EXPECT_EQ(editors.count<Routes::GroupInfoEdit>(), 0u);
    EXPECT_TRUE(window.toast()->texts().contains("只有群主可以修改群名称!"));
    EXPECT_FALSE(me->post(QStringLiteral("api/group/updateGroup"), {{"groupId", gid}, {"groupName", "改名"}}).ok);
    EXPECT_EQ(groupOnServer(*owner, gid).value("gName").toString(), "读书会");
    // The administrator still sets the permissions.
    ASSERT_TRUE(flipAndWait(member, "开放邀请成员"));
    EXPECT_EQ(groupOnServer(*owner, gid).value("inviteUserPermission").toInt(), 0);
    // The owner renames.
    EXPECT_TRUE(owner->post(QStringLiteral("api/group/updateGroup"), {{"groupId", gid}, {"groupName", "新读书会"}}).ok);
    EXPECT_EQ(groupOnServer(*owner, gid).value("gName").toString(), "新读书会");
}

// Run in a process of its own (as ctest does): after other live tests in the same process the
// upload has now and then ended in a std::system_error ("Invalid argument"), not yet explained.
TEST_F(GroupInfoLive, ANewGroupPictureIsStoredAndShowsInTheList) {
    groups::install();
    signIn();
    auto me = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
    const QString gid = createGroup(*me, demo2.uid, QStringLiteral("摄影"));
    ASSERT_FALSE(gid.isEmpty());
    ASSERT_TRUE(listed(gid));

    testsupport::ScreenStack listStack;
    listStack.window = &window;
    auto* list = new QunsController(QunService::overAccount(account));
    listStack.show(list);
    ASSERT_TRUE(testsupport::waitUntil([&] { return list->rows()->contains(gid); }));
    const QString listAvatarBefore = list->rows()->find(gid)->avatar;

    // The uploads go to the same local server.
    context->ip->BASE_URL_UPLOAD = server->httpBase();
    auto* screen = open(fetch(gid));
    ASSERT_NE(screen, nullptr);
    QImage picture(900, 900, QImage::Format_RGB32);
    picture.fill(QColor(30, 140, 90));
    screen->processImagePickerComplete(picture, MLImagePickerWrapper::kTagAlbum);
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.toast()->texts().contains("上传成功"); }, 30000))
        << window.toast()->texts().join('|').toStdString();

    const QVariantMap stored = groupOnServer(*me, gid);
    const QString version = stored.value("groupAvatarVersion").toString();
    EXPECT_NE(version, "0");
    EXPECT_EQ(screen->group()->groupAvatarVersion, version);
    EXPECT_TRUE(stored.value("groupAvatarImage").toString().contains("?timestamp=" + version));
    // The list shows the group at its new version.
    ASSERT_TRUE(testsupport::waitUntil([&] { return list->rows()->find(gid)->avatar != listAvatarBefore; }));
    EXPECT_TRUE(list->rows()->find(gid)->avatar.contains("?v=" + version)) << list->rows()->find(gid)->avatar.toStdString();
    EXPECT_TRUE(screen->rows()->find("群头像")->avatar.contains("?v=" + version));

    // The served picture is the one uploaded (640 wide).
    QNetworkAccessManager net;
    QNetworkReply* reply = net.get(QNetworkRequest(QUrl(server->httpBase() + "/avatar/group/" + gid + "/" + gid + ".png")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, 20000));
    const QImage served = QImage::fromData(reply->readAll());
    EXPECT_EQ(served.width(), 640);
    reply->deleteLater();
}

}  // namespace
