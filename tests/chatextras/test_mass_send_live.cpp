// Mass sending and the chat-record search against the local server, with demo1's seeded history
// (Chinese and Latin texts of demo2 in the demo group and "产品讨论组"): demo1 is the application in
// this process, demo2 a bare IM device.
//  - From the choosers, demo2 and the demo group: one server request; demo2's device gets the
//    text once in each conversation, and demo1's own history holds it once in each. Friends only
//    go through the engine.
//  - From the messages tab's search button, "发布计划" finds both groups; the demo group's two hits
//    open the detail, whose row opens the group chat scrolled to that message.
#include "app/Subsystems.h"
#include "chat/grouptalk/GroupTalkController.h"
#include "chatextras/masssend/AllSendViewController.h"
#include "chatextras/masssend/FriendSendGroupMsgController.h"
#include "chatextras/records/ChatRecordDetailVC.h"
#include "chatextras/records/SearchChatRecordVC.h"
#include "contacts/picker/ContactMsgController.h"
#include "engine/ContactManager.h"
#include "engine/QunProvider.h"
#include "shell/ShellFixture.h"
#include "shell/app/AppWindow.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/tabs/MainTabsViewController.h"
#include "shell/tabs/MessageViewController.h"
#include "storage/MyDataBase.h"
#include "support/DevUser.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "ui/Toast.h"

namespace test_mass_send_live {
namespace {

using namespace chatextras;

// Runs the signed-in application against a local server and drives its controllers directly, with
// a second raw client as the receiving device. Both tests begin with startWithHistory, which fills
// the ids, the peer and the navigation controller that the rest relies on. After that, results are
// read from three places: the packets the peer received, the application's own message table and
// the screen on top of the stack. Network and database work finishes later, so the tests poll for
// it with waitFor.
class MassSendLive : public shelltest::ShellTest {
protected:
    MassSendLive() { installSubsystems(); }

    // The order matters: the server's configuration is installed and demo1's session archived
    // before launch, so the application starts on this server and signs in without a login step.
    // The peer signs in before a test sends anything, so its list holds the texts to be counted.
    void startWithHistory() {
        testsupport::DevServer::Options o;
        o.seedDemo = true;
        o.demoHistory = true;
        o.extraArgs = {QStringLiteral("--seed-demo-groups")};
        server = std::make_unique<testsupport::DevServer>(o);
        ASSERT_TRUE(server->start()) << server->errorText().toStdString();
        const auto loaded = ClientConfig::load(server->clientConfigPath());
        ASSERT_TRUE(loaded.config.has_value()) << loaded.error.toStdString();
        ClientConfig::install(*loaded.config);
        ASSERT_TRUE(control.open(server->imAddress()));
        const auto [uid1, token1] = session(QStringLiteral("demo1"));
        const auto [uid2, token2] = session(QStringLiteral("demo2"));
        me = uid1;
        peerUid = uid2;
        archiveUser(uid1, token1, QStringLiteral("Demo One"));
        launch();
        ASSERT_TRUE(waitFor([&] { return app->signedIn(); }));
        peer = std::make_unique<RawImClient>();
        ASSERT_TRUE(peer->open(server->imAddress()));
        ASSERT_EQ(peer->signIn(uid2, token2), 200);
        MainTabsViewController* tabs = app->mainViewController();
        ASSERT_TRUE(tabs);
        onScreen = std::make_unique<shell::RootAppearance>(*app);
        tabs->setSelectedIndex(MainTabsViewController::kMessagesTab);
        nav = tabs->tab(MainTabsViewController::kMessagesTab);
        ASSERT_TRUE(testsupport::loadNavigationView(harness, nav)) << harness.warnings().join('\n').toStdString();
        // The friend, the demo group and the seeded group texts are there.
        ASSERT_TRUE(waitFor([&] {
            // The group's id is picked up as a side effect of polling, and stays empty until the
            // group list has arrived.
            for (const GroupEntityPtr& g : app->account()->qunProvider()->getGroupsListData().getDataList())
                if (g && g->g_name == QStringLiteral("Demo group")) gid = g->g_id;
            return !gid.isEmpty() && app->account()->contactMgr()->rosterById(peerUid) != nullptr &&
                   app->account()->database()->chatMsgHistoryTable()->existMessage(QStringLiteral("demo-history-team-release"));
        }));
    }

    // Each round moves the fixture's clock by 10 and settles the view before asking, so work that
    // waits on either can go on. The condition runs many times and must bear that.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000) {
        return testsupport::waitUntil([&] {
            clock->advance(10);
            harness.settle();
            return condition();
        }, timeoutMs);
    }
    // Gives null when no such screen comes up within 10 seconds, so callers assert on the result.
    template <class Screen>
    Screen* top() {
        Screen* screen = nullptr;
        waitFor([&] { return (screen = qobject_cast<Screen*>(nav->topViewController())) != nullptr; }, 10000);
        return screen;
    }
    // demo2's device: the texts from demo1 with `txt`, by chat type.
    QList<QJsonObject> textsFromMe(const QString& txt) const {
        // Goes through everything received since sign-in. A text delivered twice gives two
        // entries, which is how the size checks notice duplicates.
        QList<QJsonObject> out;
        for (const QJsonObject& p : peer->received)
            if (p.value("msgType").toInteger() == 5 && p.value("fid").toString() == me && p.value("txt").toString() == txt)
                out << p;
        return out;
    }
    // demo1's own stored copies of the text, per conversation.
    QMap<QString, int> storedByConversation(const QString& txt) {
        // The search may also return messages that merely contain the text, so just exact matches
        // are counted. One copy in each of two conversations gives {peerUid: 1, gid: 1}; a
        // duplicate row would raise a count to 2.
        QMap<QString, int> out;
        for (const ChatRecordInfoPtr& hit : app->account()->database()->chatMsgHistoryTable()->searchRecordWithText(txt))
            for (const ChatMessagePtr& m : hit->messages)
                if (m->txt == txt) ++out[hit->targetId];
        return out;
    }

    QString me, peerUid, gid;
    std::unique_ptr<RawImClient> peer;
    std::unique_ptr<shell::RootAppearance> onScreen;
    NavigationController* nav = nullptr;
    // Destroyed before the members above and before the base class's application, so the view goes
    // while the controller it shows still exists.
    testsupport::QmlHarness harness;
    testsupport::NoAnimations still;

private:
    // Members are built before the constructor's body, so these scopes are already in place when
    // installSubsystems runs.
    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    ServiceRegistry::ScopedProviders providers;
};

TEST_F(MassSendLive, AFriendAndAGroupGetTheTextOnceEachAndFriendsOnlyGoThroughTheEngine) {
    startWithHistory();
    // A failed assertion inside startWithHistory returns from that function alone; this check ends
    // the test as well.
    ASSERT_FALSE(HasFatalFailure());
    ViewControllerFactory::open<Routes::AllSend>(nav, {}, false);
    auto* chooser = top<AllSendViewController>();
    ASSERT_TRUE(chooser);
    auto* friends = qobject_cast<contacts::ContactMsgController*>(chooser->friendPage());
    ASSERT_TRUE(friends);
    // The row is looked up by uid, because the list may fill late and its order is not assumed.
    int row = -1;
    ASSERT_TRUE(waitFor([&] {
        for (int i = 0; i < friends->mainRows()->count(); ++i)
            if (friends->mainRows()->at(i).rowId == peerUid) row = i;
        return row >= 0;
    }));
    friends->selectMainRow(row);
    chooser->showVc(1);
    QunSelectViewController* groups = chooser->groupPage();
    ASSERT_TRUE(groups);
    ASSERT_TRUE(waitFor([&] { return groups->mainRows()->indexOf(gid) >= 0; }));
    groups->selectMainRow(groups->mainRows()->indexOf(gid));
    // One friend and one group make 2, so the friend's selection has survived the switch to the
    // group page.
    EXPECT_EQ(chooser->nextTitle(), QStringLiteral("下一步 (2)"));
    chooser->nextAction();
    auto* composer = top<FriendSendGroupMsgController>();
    ASSERT_TRUE(composer);
    const QString txt = QStringLiteral("群发测试：周五 3 点开会 mass");
    composer->setText(txt);
    composer->sendMsgAction222();
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; }))
        << "back at the root once sent: " << app->window()->toast()->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(app->window()->toast()->texts().contains(QStringLiteral("发送完成")));
    ASSERT_TRUE(waitFor([&] { return textsFromMe(txt).size() == 2; }));
    // Two packets could both belong to one conversation; the set {0, 2} shows that one was for the
    // friend and one for the group.
    QSet<qint64> types;
    for (const QJsonObject& p : textsFromMe(txt)) types.insert(p.value("type").toInteger());
    EXPECT_EQ(types, (QSet<qint64>{0, 2}));
    ASSERT_TRUE(waitFor([&] { return storedByConversation(txt).size() == 2; }));
    // The wait above counts conversations, not copies; comparing the whole map shows that each
    // holds exactly one.
    EXPECT_EQ(storedByConversation(txt), (QMap<QString, int>{{peerUid, 1}, {gid, 1}}));

    // Friends only: through the engine, no server request.
    const QString only = QStringLiteral("只发给朋友 friends only");
    // Opens the composer directly with one friend and an empty group list, skipping the chooser.
    // The stack is back at its root by now, so top cannot pick up the first composer.
    ViewControllerFactory::open<Routes::FriendSendGroupMsg>(
        nav, {{app->account()->contactMgr()->rosterById(peerUid)}, {}}, false);
    auto* second = top<FriendSendGroupMsgController>();
    ASSERT_TRUE(second);
    second->setText(only);
    second->sendMsgAction222();
    ASSERT_TRUE(waitFor([&] { return textsFromMe(only).size() == 1; }));
    EXPECT_EQ(textsFromMe(only).first().value("type").toInteger(), 0);
    ASSERT_TRUE(waitFor([&] { return nav->depth() == 1; }));
    EXPECT_EQ(storedByConversation(only), (QMap<QString, int>{{peerUid, 1}}));
    // Asked again at the end, since a late duplicate of the first text could have come in during
    // the second send.
    EXPECT_EQ(textsFromMe(txt).size(), 2) << "each recipient got it once";
}

TEST_F(MassSendLive, ASeededPhraseFromTheMessagesTabOpensTheDetailAndTheChatAtTheMessage) {
    startWithHistory();
    ASSERT_FALSE(HasFatalFailure());
    auto* tab = qobject_cast<MessageViewController*>(nav->topViewController());
    ASSERT_TRUE(tab);
    tab->searchAction();
    auto* search = top<SearchChatRecordVC>();
    ASSERT_TRUE(search);
    search->clickSubmit(QStringLiteral("发布计划"));
    // Records are conversations, not messages: two groups match, and the demo group's record alone
    // has two hits.
    ASSERT_TRUE(waitFor([&] { return search->recordCount() == 2; }));
    int demo = -1;
    for (int i = 0; i < search->chatRecords().size(); ++i)
        if (search->chatRecords()[i]->targetId == gid) demo = i;
    ASSERT_GE(demo, 0);
    EXPECT_EQ(search->chatRecords()[demo]->hitCount(), 2);
    // "release" in any case: both groups, "Release" and "release".
    search->clickSubmit(QStringLiteral("release"));
    // Both phrases give two records, so the count alone would already hold from the search before;
    // the text tells the searches apart.
    ASSERT_TRUE(waitFor([&] { return search->recordCount() == 2 && search->searchText() == QStringLiteral("release"); }));
    search->clickSubmit(QStringLiteral("发布计划"));
    ASSERT_TRUE(waitFor([&] { return search->recordCount() == 2 && search->searchText() == QStringLiteral("发布计划"); }));
    // Looked up afresh, as the repeated search may list the groups in another order.
    for (int i = 0; i < search->chatRecords().size(); ++i)
        if (search->chatRecords()[i]->targetId == gid) demo = i;
    search->selectRecord(demo);
    auto* detail = top<ChatRecordDetailVC>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitFor([&] { return detail->messageRows()->count() == 2; }));
    const QString fp = detail->messageRows()->at(0).fp;
    EXPECT_EQ(fp, QStringLiteral("demo-history-group-plan"));

    // The chat's scroll requests, from its push on (its history comes later, from the database).
    int scrolledTo = -1;
    // Connected before the message is selected, so that the chat is watched from the moment it is
    // on top and an early scroll request is not lost.
    const auto watch = QObject::connect(nav, &NavigationController::stackChanged, [&] {
        if (auto* c = qobject_cast<chat::ChatViewController*>(nav->topViewController()))
            QObject::connect(c, &chat::ChatViewController::scrollToRowRequested,
                             [&](int row, bool, bool) { scrolledTo = row; });
    });
    detail->selectMessage(0);
    // Ends the watch on the stack; the connection made to the chat itself stays and goes on
    // updating scrolledTo.
    QObject::disconnect(watch);
    auto* chat = top<chat::GroupTalkController>();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->seletedFp(), fp);
    // The row is asked for anew each round, since it can shift while history loads. Checking for
    // at least 0 matters: scrolledTo starts at -1 and could otherwise equal the result for a
    // message not yet listed.
    ASSERT_TRUE(waitFor([&] { return chat->listModel()->rowOf(fp) >= 0 && scrolledTo == chat->listModel()->rowOf(fp); }))
        << "the chat shows the message and scrolls to it";
}

}  // namespace
}  // namespace test_mass_send_live
