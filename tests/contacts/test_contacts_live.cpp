// demo1 signed in against the seeded local server: the friends tab lists the demo friends under
// "A" to "Z" then "#" (Chinese names under their pinyin letter) with the footer count; a friend
// request from another user raises the "新的朋友" badge and shows in the request list without a
// restart; a friend who signs in shows "在线". The server's side: a pending request reaches the
// receiver as IM msgType 9, kept while they are offline, and user records report liveStatus.
#include "shell/ShellFixture.h"

#include "contacts/ContactsScreens.h"
#include "contacts/requests/FicatiViController.h"
#include "contacts/tab/ContactViewController.h"
#include "shell/app/AppWindow.h"
#include "shell/app/ShellScreens.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/ShellRoutes.h"
#include "shell/tabs/MainTabsViewController.h"
#include "support/DevUser.h"
#include "support/QmlHarness.h"
#include "support/RouteRecorder.h"

#include <QDir>
#include <QJsonArray>

namespace {

class ContactsLiveTest : public shelltest::ShellTest {
protected:
    ContactsLiveTest() { contacts::registerQmlTypes(); }

    testsupport::InstalledRoutes<Routes::Messages, Routes::Contacts, Routes::Verifications> routes{[] {
        shell::install();
        contacts::install();
    }};

    // The local server with the demo friends (--seed-demo-friends), its client configuration
    // installed.
    bool startServerWithFriends() {
        server = std::make_unique<testsupport::DevServer>(testsupport::DevServer::Options{
            .seedDemo = true, .smsCode = {}, .writeClientConfig = true, .testEndpoints = true,
            .extraArgs = {QStringLiteral("--seed-demo-friends")}});
        if (!server->start()) {
            ADD_FAILURE() << server->errorText().toStdString();
            return false;
        }
        const auto loaded = ClientConfig::load(server->clientConfigPath());
        if (!loaded.config) {
            ADD_FAILURE() << loaded.error.toStdString();
            return false;
        }
        ClientConfig::install(*loaded.config);
        return control.open(server->imAddress());
    }
    // The same, and demo1 signed in as an earlier run left it; demo1's user id.
    QString launchDemo1WithFriends() {
        if (!startServerWithFriends()) return QString();
        const auto [uid, token] = session(QStringLiteral("demo1"));
        archiveUser(uid, token, QStringLiteral("Demo One"));
        launch();
        return uid;
    }

    // Waits, moving the fake clock past the sections' throttle at every look.
    bool waitFor(const std::function<bool()>& condition) {
        return testsupport::waitUntil([&] {
            clock->advance(ContactViewModel::kThrottleSeconds * 1000);
            return condition();
        });
    }
    static QString describe(const SectionList& sections) {
        QStringList parts;
        for (const SectionIndex& s : sections) {
            QStringList names;
            for (const auto& r : s.rosters()) names << r->tempName();
            parts << s.indexTitle() + QLatin1Char(':') + names.join(QLatin1Char(','));
        }
        return parts.join(QLatin1Char(';'));
    }
    static bool onlineRow(ContactViewController* tab, const QString& uid) {
        const int row = tab->rows()->indexOf(uid);
        return row >= 0 && tab->rows()->at(row).online;
    }
};

TEST_F(ContactsLiveTest, Demo1SeesFriendsInLetterSectionsRequestsArriveAndFriendsComeOnline) {
    const QString me = launchDemo1WithFriends();
    ASSERT_FALSE(me.isEmpty());
    ASSERT_TRUE(app->signedIn());
    MainTabsViewController* tabs = app->mainViewController();
    ASSERT_TRUE(tabs);
    auto* tab = qobject_cast<ContactViewController*>(tabs->tab(1)->rootViewController());
    ASSERT_TRUE(tab) << "the friends tab is the contacts screen";
    shell::RootAppearance onScreen(*app);
    tabs->setSelectedIndex(1);
    EXPECT_EQ(tab->title(), QStringLiteral("通讯录"));

    // The seeded friends (demo2 and the demo friends) in their sections; 曾小贤 by demo1's remark.
    const QString expected = QStringLiteral(
        "A:Alice;B:bob;C:陈静;D:Demo Two;L:李雷,李娜,刘洋,Li Lei;W:王芳;X:贤哥;Z:张伟;#:");
    ASSERT_TRUE(waitFor([&] { return describe(tab->rostersSections()).startsWith(expected); }))
        << describe(tab->rostersSections()).toStdString();
    EXPECT_EQ(tab->indexTitles(), (QStringList{"A", "B", "C", "D", "L", "W", "X", "Z", "#"}));
    EXPECT_EQ(tab->rostersSections().last().rosters().size(), 3);  // 123abc, Émile, 😀开心果
    EXPECT_EQ(tab->countText(), QStringLiteral(" 14 个好友"));
    EXPECT_FALSE(tab->emptyHintVisible());

    // The two seeded requests, then one more from 孙丽 while the client runs.
    ASSERT_TRUE(waitFor([&] { return tab->badgeText() == QStringLiteral("2"); })) << tab->badgeText().toStdString();
    EXPECT_TRUE(tab->badgeVisible());
    auto sunli = testsupport::DevUser::signIn(*server, QStringLiteral("sunli"));
    ASSERT_TRUE(sunli->post(QStringLiteral("api/friend/addFriend"), {{"friendUid", me}, {"desc", "我是孙丽"}}).ok);
    ASSERT_TRUE(waitFor([&] { return tab->badgeText() == QStringLiteral("3"); })) << tab->badgeText().toStdString();
    EXPECT_EQ(tabs->friendBadge(), QStringLiteral("3"));

    // The request list opened from "新的朋友" shows the three.
    tab->clickNewFriendsAction();
    auto* list = qobject_cast<FicatiViController*>(tabs->tab(1)->topViewController());
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return list->rows()->count() == 3; }));
    QStringList rows;
    for (const FicatRow& r : list->rows()->rows()) rows << r.title + QLatin1Char('|') + r.content;
    EXPECT_TRUE(rows.contains(QStringLiteral("孙丽|我是孙丽"))) << rows.join(',').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("韩梅梅|我是韩梅梅，加个好友吧"))) << rows.join(',').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("赵磊|赵磊 邀请您成为好友"))) << rows.join(',').toStdString();
    tabs->tab(1)->popViewControllerAnimated(false);

    // 张伟 signs in: the row shows "在线" without moving.
    auto zhangwei = testsupport::DevUser::signIn(*server, QStringLiteral("zhangwei"));
    const QString zhangweiUid = zhangwei->uid();
    ASSERT_FALSE(onlineRow(tab, zhangweiUid));
    const QStringList before = [&] {
        QStringList ids;
        for (const ContactRow& r : tab->rows()->rows()) ids << r.uid;
        return ids;
    }();
    const auto [uid, token] = session(QStringLiteral("zhangwei"));
    RawImClient peer;
    ASSERT_TRUE(peer.open(server->imAddress()));
    ASSERT_EQ(peer.signIn(uid, token), 200);
    ASSERT_TRUE(waitFor([&] { return onlineRow(tab, zhangweiUid); }));
    QStringList after;
    for (const ContactRow& r : tab->rows()->rows()) after << r.uid;
    EXPECT_EQ(after, before);

    // The view of the tab in the window.
    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("AppWindowView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("app"), QVariant::fromValue(app.get())}}));
    harness.settle();
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    EXPECT_TRUE(harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/live-contacts-tab.png")));
}

TEST_F(ContactsLiveTest, ServerSendsPendingRequestsAndReportsWhoIsOnline) {
    ASSERT_TRUE(startServerWithFriends());
    auto kevin = testsupport::DevUser::signIn(*server, QStringLiteral("kevin"));
    auto sunli = testsupport::DevUser::signIn(*server, QStringLiteral("sunli"));

    // sunli is offline: the notice waits for her next sign-in.
    ASSERT_TRUE(kevin->post(QStringLiteral("api/friend/addFriend"), {{"friendUid", sunli->uid()}, {"desc", ""}}).ok);
    const auto [uid, token] = session(QStringLiteral("sunli"));
    auto peer = std::make_unique<RawImClient>();
    ASSERT_TRUE(peer->open(server->imAddress()));
    ASSERT_EQ(peer->signIn(uid, token), 200);
    auto noticeOf = [&](const QString& from) {
        for (const QJsonObject& p : peer->received)
            if (p.value("msgType").toInt() == 9 && p.value("fid").toString() == from) return p;
        return QJsonObject();
    };
    ASSERT_TRUE(RawImClient::spinUntil([&] { return !noticeOf(kevin->uid()).isEmpty(); }));
    const QJsonObject notice = noticeOf(kevin->uid());
    EXPECT_EQ(notice.value("name").toString(), QStringLiteral("Kevin Wu"));
    EXPECT_GT(notice.value("time").toInteger(), 0);

    // Online now: the next request arrives at once.
    auto zhaolei = testsupport::DevUser::signIn(*server, QStringLiteral("zhaolei"));
    ASSERT_TRUE(zhaolei->post(QStringLiteral("api/friend/addFriend"), {{"friendUid", sunli->uid()}, {"desc", "hi"}}).ok);
    ASSERT_TRUE(RawImClient::spinUntil([&] { return !noticeOf(zhaolei->uid()).isEmpty(); }));

    // Her record reports liveStatus 1 while she has the link, 0 after.
    auto liveStatusOf = [&](const QString& who) {
        const auto reply = kevin->post(QStringLiteral("api/friend/personalInformation"), {{"userUid", who}});
        return reply.data.toMap().value(QStringLiteral("liveStatus")).toInt();
    };
    EXPECT_EQ(liveStatusOf(sunli->uid()), 1);
    EXPECT_EQ(liveStatusOf(zhaolei->uid()), 0);
    peer.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return liveStatusOf(sunli->uid()) == 0; }));
}

}  // namespace
