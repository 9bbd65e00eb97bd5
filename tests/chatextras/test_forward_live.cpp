// Forwarding against the local server, with demo1's seeded chat with demo2 (a picture among one
// message of each kind): demo1 is the application in this process, demo2 a bare IM device. From
// the chat's message menu demo1 forwards the seeded picture through each of the three forward
// screens (a recent chat, a friend from the contact picker, the demo group from the group
// picker); demo2's device gets an image message of demo1's with the same address and size each
// time, and the server counts no upload of demo1's. The image browser's "转发" shares the picture
// to demo2 the same way through the picture share, and a share of a local path is refused with
// a warning and sends nothing.
#include "app/Subsystems.h"
#include "chat/talk/TalkViewController.h"
#include "chatextras/forward/ForWardGroupController.h"
#include "chatextras/forward/ForWrodContactViewController.h"
#include "chatextras/forward/ForwardViewController.h"
#include "chatextras/forward/RecentContactViewController.h"
#include "engine/ContactManager.h"
#include "engine/QunProvider.h"
#include "engine/SessionsManager.h"
#include "media/browser/ImageBrowseViewController.h"
#include "shell/ShellFixture.h"
#include "shell/app/AppWindow.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/tabs/MainTabsViewController.h"
#include "storage/ChatKinds.h"
#include "support/DevUser.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"

namespace test_forward_live {
namespace {

const QString kPictureFp = QStringLiteral("demo-history-picture");

class ForwardLive : public shelltest::ShellTest {
protected:
    ForwardLive() { installSubsystems(); }
    ~ForwardLive() override { Singleton::sharedSingleton().clear(); }

    // The server with demo1's chat history, demo1 launched and signed in, demo2 on a bare device.
    void startWithHistory() {
        testsupport::DevServer::Options o;
        o.seedDemo = true;
        o.demoHistory = true;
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
        // The seeded history has arrived (the red packet is its newest message), the friend and
        // the demo group are known.
        ASSERT_TRUE(waitFor([&] {
            for (const MessageDtoPtr& d : app->account()->sessionsMgr()->allSession())
                if (d && d->type == ChatType::kSingle && d->msgType == MsgType::kRedPacket) return true;
            app->account()->sessionsMgr()->loadSessions();
            return false;
        })) << "the seeded history";
        ASSERT_TRUE(waitFor([&] {
            const auto groups = app->account()->qunProvider()->getGroupsListData().getDataList();
            for (const GroupEntityPtr& g : groups)
                if (g && g->g_name == QStringLiteral("Demo group")) gid = g->g_id;
            return !gid.isEmpty() && app->account()->contactMgr()->rosterById(peerUid) != nullptr;
        }));
    }

    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000) {
        return testsupport::waitUntil([&] {
            clock->advance(10);
            harness.settle();
            return condition();
        }, timeoutMs);
    }

    // The chat with demo2, opened from the root of the messages tab, with the seeded picture.
    chat::TalkViewController* openChat() {
        nav->popToRootViewControllerAnimated(false);
        ViewControllerFactory::goChatViewController(app->account()->contactMgr()->rosterById(peerUid), nav);
        auto* chat = qobject_cast<chat::TalkViewController*>(nav->topViewController());
        EXPECT_TRUE(chat);
        if (!chat || !waitFor([&] { return chat->listModel()->rowOf(kPictureFp) >= 0; })) return nullptr;
        return chat;
    }
    // The message menu's "转发" on the seeded picture: the forward screen, once the chosen entry
    // has run (0.4 s later).
    ForwardViewController* forwardFromMenu(chat::TalkViewController* chat) {
        chat->listModel()->longPressCell(chat->listModel()->rowOf(kPictureFp));
        const QVariantList entries = chat->menuEntries();
        int forward = -1;
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].toMap().value(QStringLiteral("title")).toString() == QStringLiteral("转发")) forward = i;
        EXPECT_GE(forward, 0) << "the menu offers 转发";
        if (forward < 0) return nullptr;
        chat->chooseMenuEntry(forward);
        clock->advance(500);
        ForwardViewController* screen = nullptr;
        waitFor([&] { return (screen = qobject_cast<ForwardViewController*>(nav->topViewController())) != nullptr; });
        return screen;
    }

    // demo2's device: the image packets from demo1 so far.
    QList<QJsonObject> imagesFromMe() const {
        QList<QJsonObject> out;
        for (const QJsonObject& p : peer->received)
            if (p.value("msgType").toInteger() == 6 && p.value("fid").toString() == me) out << p;
        return out;
    }
    // The next image from demo1 at demo2's device; an empty object when none comes.
    QJsonObject nextImage(qsizetype before) {
        waitFor([&] { return imagesFromMe().size() > before; });
        return imagesFromMe().size() > before ? imagesFromMe().at(before) : QJsonObject();
    }

    QString me, peerUid, gid;
    std::unique_ptr<RawImClient> peer;
    std::unique_ptr<shell::RootAppearance> onScreen;
    NavigationController* nav = nullptr;
    testsupport::QmlHarness harness;
    testsupport::NoAnimations still;

private:
    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    ServiceRegistry::ScopedProviders providers;
};

TEST_F(ForwardLive, TheSeededPictureGoesThroughEachForwardScreenAndTheShareWithoutAnUpload) {
    startWithHistory();
    ASSERT_FALSE(HasFatalFailure());
    chat::TalkViewController* chat = openChat();
    ASSERT_TRUE(chat);
    const ChatMessagePtr picture = chat->listModel()->messageAt(chat->listModel()->rowOf(kPictureFp));
    ASSERT_TRUE(picture && picture->media.startsWith(server->httpBase()));
    const QString conversation = picture->gId;
    auto sameAsSeeded = [&](const QJsonObject& p) {
        return p.value("media").toString() == picture->media && p.value("width").toInteger() == 640 &&
               p.value("height").toInteger() == 480 && p.value("fp").toString() != kPictureFp;
    };

    // 1. A recent chat on the forward screen: back in the chat once the engine has reported.
    {
        ForwardViewController* forward = forwardFromMenu(chat);
        ASSERT_TRUE(forward);
        int row = -1;
        ASSERT_TRUE(waitFor([&] {
            for (int i = 0; i < forward->rows()->rowCount(); ++i)
                if (forward->rows()->sessionAt(i).gId == conversation) row = i;
            return row >= 0;
        }));
        const qsizetype before = imagesFromMe().size();
        forward->selectRow(row);
        const QJsonObject got = nextImage(before);
        EXPECT_TRUE(sameAsSeeded(got)) << QJsonDocument(got).toJson().toStdString();
        EXPECT_EQ(got.value("gId").toString(), conversation);
        EXPECT_TRUE(waitFor([&] { return nav->topViewController() == chat; }));
    }

    // 2. A friend on the contact picker: back to the root.
    {
        ForwardViewController* forward = forwardFromMenu(chat);
        ASSERT_TRUE(forward);
        forward->addChatActon();
        auto* contacts = qobject_cast<ForWrodContactViewController*>(nav->topViewController());
        ASSERT_TRUE(contacts);
        ASSERT_TRUE(waitFor([&] { return contacts->rows()->indexOf(peerUid) >= 0; }));
        const qsizetype before = imagesFromMe().size();
        contacts->selectRow(contacts->rows()->indexOf(peerUid));
        const QJsonObject got = nextImage(before);
        EXPECT_TRUE(sameAsSeeded(got)) << QJsonDocument(got).toJson().toStdString();
        EXPECT_EQ(got.value("tid").toString(), peerUid);
        EXPECT_TRUE(waitFor([&] { return nav->depth() == 1; }));
    }

    // 3. The demo group on the group picker: back to the root.
    {
        chat = openChat();
        ASSERT_TRUE(chat);
        ForwardViewController* forward = forwardFromMenu(chat);
        ASSERT_TRUE(forward);
        forward->addChatActon();
        auto* contacts = qobject_cast<ForWrodContactViewController*>(nav->topViewController());
        ASSERT_TRUE(contacts);
        contacts->clickGroupChatAtion();
        auto* groups = qobject_cast<ForWardGroupController*>(nav->topViewController());
        ASSERT_TRUE(groups);
        ASSERT_TRUE(waitFor([&] { return groups->rows()->indexOf(gid) >= 0; }));
        const qsizetype before = imagesFromMe().size();
        groups->selectRow(groups->rows()->indexOf(gid));
        const QJsonObject got = nextImage(before);
        EXPECT_TRUE(sameAsSeeded(got)) << QJsonDocument(got).toJson().toStdString();
        EXPECT_EQ(got.value("type").toInteger(), 2);
        EXPECT_EQ(got.value("gId").toString(), gid);
        EXPECT_TRUE(waitFor([&] { return nav->depth() == 1; }));
    }

    // 4. The image browser's "转发": the picture share, the card, "发送"; back in the chat.
    {
        chat = openChat();
        ASSERT_TRUE(chat);
        chat->listModel()->tapBubble(chat->listModel()->rowOf(kPictureFp));
        ImageBrowseViewController* browser = nullptr;
        ASSERT_TRUE(waitFor([&] {
            NavigationController* shown = nav->presentedNavigationController();
            browser = shown ? qobject_cast<ImageBrowseViewController*>(shown->topViewController()) : nullptr;
            return browser && !browser->imageAt(browser->currentIndex()).isNull();
        })) << "the browser with the picture loaded";
        browser->longPress(browser->currentIndex());
        browser->browseActionSheetDidSelectedAtIndex(1);
        RecentContactViewController* share = nullptr;
        ASSERT_TRUE(waitFor([&] {
            return !nav->presentedNavigationController() &&
                   (share = qobject_cast<RecentContactViewController*>(nav->topViewController())) != nullptr;
        }));
        int row = -1;
        ASSERT_TRUE(waitFor([&] {
            for (int i = 0; i < share->rows()->rowCount(); ++i)
                if (share->rows()->at(i).dto.gId == conversation) row = i;
            return row >= 0;
        }));
        share->selectRow(row);
        ASSERT_TRUE(share->cardOpen());
        const qsizetype before = imagesFromMe().size();
        share->sendClick();
        const QJsonObject got = nextImage(before);
        EXPECT_TRUE(sameAsSeeded(got)) << QJsonDocument(got).toJson().toStdString();
        EXPECT_TRUE(waitFor([&] { return nav->topViewController() == chat; }));

        // 5. A local path is refused: a warning, no card, nothing sent.
        Singleton::sharedSingleton().setSharedPicture(QStringLiteral("/tmp/forward-local.jpg"), 64, 64);
        share = qobject_cast<RecentContactViewController*>(ViewControllerFactory::open<Routes::PictureShare>(nav, {}, false));
        ASSERT_TRUE(share);
        ASSERT_TRUE(waitFor([&] { return share->rows()->rowCount() > 0; }));
        share->selectRow(row);
        EXPECT_FALSE(share->cardOpen());
        EXPECT_TRUE(toast().texts().contains(QStringLiteral("图片尚未上传，无法转发")));
        share->sendClick();
    }

    // Four image messages of demo1's, and no upload at all.
    EXPECT_EQ(imagesFromMe().size(), 4);
    auto demo1 = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
    EXPECT_EQ(demo1->post(QStringLiteral("api/dev/uploads"), {}).data.toMap().value("count").toInt(), 0);
}

}  // namespace
}  // namespace test_forward_live
