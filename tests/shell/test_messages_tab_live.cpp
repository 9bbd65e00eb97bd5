// demo1 signed in against the local server: the main tabs as a person sees them. A text from
// demo2 reaches the messages tab; the me tab shows demo1 with the server's wallet switch. Both
// tabs are written to <build folder>/screenshots/ (live-messages-tab.png, live-me-tab.png).
#include "ShellFixture.h"

#include "server/IPServer.h"
#include "server/SharedContext.h"
#include "shell/app/AppWindow.h"
#include "shell/app/ShellScreens.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ShellRoutes.h"
#include "shell/services/ProfileService.h"
#include "shell/tabs/MainTabsViewController.h"
#include "shell/tabs/MessageViewController.h"
#include "shell/tabs/PersonalViewController.h"
#include "support/QmlHarness.h"
#include "support/RouteRecorder.h"

#include <QDir>

namespace {

class MessagesTabLiveTest : public shelltest::ShellTest {
protected:
    testsupport::InstalledRoutes<Routes::Messages, Routes::Personal> routes{shell::install};

    static QString text(testsupport::QmlHarness& harness, const QString& objectName) {
        QQuickItem* item = harness.find(objectName);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(objectName);
    }
    static QStringList texts(testsupport::QmlHarness& harness, const QString& objectName) {
        QStringList out;
        for (QQuickItem* item : harness.findAll(objectName))
            if (item->isVisible()) out << item->property("text").toString();
        return out;
    }
    static QString screenshot(testsupport::QmlHarness& harness, const QString& name) {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        const QString file = QStringLiteral(SCREENSHOT_DIR "/") + name;
        EXPECT_TRUE(harness.grabToFile(file)) << file.toStdString();
        return file;
    }
};

TEST_F(MessagesTabLiveTest, SignedInDemoUserSeesTheMessagesAndMeTabs) {
    const QString me = launchArchivedDemo1();
    ASSERT_FALSE(me.isEmpty());
    ASSERT_TRUE(app->signedIn());
    MainTabsViewController* tabs = app->mainViewController();
    ASSERT_TRUE(tabs);
    auto* messages = qobject_cast<MessageViewController*>(tabs->tab(MainTabsViewController::kMessagesTab)->rootViewController());
    auto* meTab = qobject_cast<PersonalViewController*>(tabs->tab(3)->rootViewController());
    ASSERT_TRUE(messages);
    ASSERT_TRUE(meTab);
    EXPECT_FALSE(meTab->isViewLoaded());  // not shown yet

    // The link comes up, the token check refreshes the user, the app config arrives.
    ASSERT_TRUE(testsupport::waitUntil([&] { return messages->title() == QStringLiteral("消息"); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app->account()->loginRostoer().chatid.isEmpty(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->sharedContext()->ipServer()->ob == QStringLiteral("1"); }));

    // demo2 writes to demo1.
    const auto [other, token] = session(QStringLiteral("demo2"));
    RawImClient peer;
    ASSERT_TRUE(peer.open(server->imAddress()));
    ASSERT_EQ(peer.signIn(other, token), 200);
    const QString hello = QStringLiteral("你好，今晚一起吃饭吗？");
    peer.send({{"route", "2"}, {"type", 0}, {"msgType", 5}, {"fid", other}, {"tid", me}, {"gId", other},
               {"txt", hello}, {"fp", QStringLiteral("live-%1").arg(clock->nowMs())}, {"time", clock->nowMs()},
               {"name", "Demo Two"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return messages->conversations()->count() > 0; }));

    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    shell::RootAppearance onScreen(*app);
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("AppWindowView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("app"), QVariant::fromValue(app.get())}}));
    harness.settle();

    // The messages tab: its title in the bar, demo2's text in the list.
    EXPECT_TRUE(harness.find(QStringLiteral("navigationBar"))->isVisible());
    EXPECT_EQ(text(harness, QStringLiteral("navigationTitle")), QStringLiteral("消息"));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        harness.settle();
        return texts(harness, QStringLiteral("rowTitle")).contains(QStringLiteral("Demo Two"));
    })) << texts(harness, QStringLiteral("rowTitle")).join(',').toStdString();
    EXPECT_TRUE(texts(harness, QStringLiteral("rowMessage")).join('|').contains(hello))
        << texts(harness, QStringLiteral("rowMessage")).join('|').toStdString();
    // demo2's conversation is on top with one unread message.
    ConversationRowModel* rows = messages->conversations();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return rows->data(rows->index(0), ConversationRowModel::TitleRole).toString() == QStringLiteral("Demo Two");
    }));
    EXPECT_TRUE(rows->data(rows->index(0), ConversationRowModel::BadgeVisibleRole).toBool());
    EXPECT_EQ(rows->data(rows->index(0), ConversationRowModel::BadgeTextRole).toString(), QStringLiteral("1"));
    harness.settle();
    int badgesShown = 0;
    for (QQuickItem* badge : harness.findAll(QStringLiteral("rowBadge"))) badgesShown += badge->isVisible();
    EXPECT_GE(badgesShown, 1);
    const QImage messagesShot(screenshot(harness, QStringLiteral("live-messages-tab.png")));
    EXPECT_EQ(messagesShot.size(), QSize(375, 667));

    // The me tab: no navigation bar, demo1 in the header, the wallet entry from the app config.
    ASSERT_TRUE(harness.click(QStringLiteral("tab3")));
    harness.settle();
    EXPECT_EQ(tabs->selectedIndex(), 3);
    EXPECT_TRUE(meTab->isViewLoaded());
    EXPECT_FALSE(harness.find(QStringLiteral("navigationBar"))->isVisible());
    EXPECT_TRUE(harness.find(QStringLiteral("tabBar"))->isVisible());
    EXPECT_EQ(text(harness, QStringLiteral("nickname")), QStringLiteral("Demo One"));
    const QString chatId = app->account()->loginRostoer().chatid;
    EXPECT_EQ(text(harness, QStringLiteral("userIdLabel")), QStringLiteral("用户ID:") + chatId);
    // The list lays its rows out on a later frame.
    testsupport::waitUntil([&] {
        harness.settle();
        return texts(harness, QStringLiteral("disclosureTitle")).size() == 4;
    });
    EXPECT_EQ(texts(harness, QStringLiteral("disclosureTitle")),
              (QStringList{QStringLiteral("我的钱包"), QStringLiteral("相册"), QStringLiteral("表情"), QStringLiteral("设置")}));
    const QImage meShot(screenshot(harness, QStringLiteral("live-me-tab.png")));
    EXPECT_EQ(meShot.size(), QSize(375, 667));

    // The avatar opens full screen at the signed-in user's avatar address.
    QStringList shown;
    BaseViewController::installImageBrowser({[&](const QString& url) { shown << url; }, nullptr});
    ASSERT_TRUE(harness.click(QStringLiteral("avatarArea")));
    BaseViewController::installImageBrowser({});
    EXPECT_EQ(shown, QStringList{ProfileService::overAccount(app->account())->avatarAddress(
                         app->account()->loginRostoer().avatarVersion)});
    EXPECT_TRUE(shown.value(0).startsWith(app->sharedContext()->ipServer()->ALIYUNOSS + QStringLiteral("user/%1/%1.png").arg(me)))
        << shown.value(0).toStdString();
    EXPECT_EQ(tabs->tab(3)->depth(), 1);

    // Back on the messages tab the bar is there again; the wallet row opens the wallet on the me tab.
    ASSERT_TRUE(harness.click(QStringLiteral("tab0")));
    harness.settle();
    EXPECT_TRUE(harness.find(QStringLiteral("navigationBar"))->isVisible());
    ASSERT_TRUE(harness.click(QStringLiteral("tab3")));
    harness.settle();
    meTab->didSelectRow(1);
    harness.settle();
    EXPECT_EQ(ViewControllerFactory::screenClassOf(tabs->tab(3)->topViewController()), QStringLiteral("MyWalletViewController"));
    EXPECT_TRUE(harness.find(QStringLiteral("navigationBar"))->isVisible());
    EXPECT_FALSE(harness.find(QStringLiteral("tabBar"))->isVisible());
    EXPECT_EQ(harness.warnings(), QStringList());
}

}  // namespace
