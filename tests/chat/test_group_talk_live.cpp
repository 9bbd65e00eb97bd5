// The group chat screen against the local server, in the demo group: demo2, an ordinary member, is
// the application on the screen; demo1 (the owner) and a third member act over REST and bare IM
// links. One server for the suite, started with the demo groups (the demo group's notice and its
// web-menu page).
//  - a mention: "@" typed opens the member picker (use 5; recorded here, and the member handed back
//    through the delegate as the picker does), the chosen member goes into the text,
//    and demo1's device receives the text with its user id as the mention list (the next text has
//    none);
//  - the web-menu entry shows in the more panel after the fixed items, tapping it opens the web
//    route at the page's address, and the page is served;
//  - slow mode: the first text goes at once, the next is held (the send button counts down, the
//    toast tells the remainder, nothing reaches demo1) until the interval has passed on the clock;
//  - the owner's mute covers the composer ("你已被禁言", then "全员禁言" for everyone) and lifting
//    it takes the cover away; a text sent while muted is held back and the screen tells why;
//  - demo2, an administrator when the chat opened, is demoted while it is open: the screen still
//    offers mute on a member's message (the role it holds), the server refuses it with its own
//    message and no success is shown, and the member stays free, hears no mute and still speaks.
// Screenshots in Chinese and English: group-live-<step>-<zh-Hans|en>.png.
#include "TalkLiveSupport.h"

#include "chat/ChatScreens.h"
#include "chat/group/MessageMenu.h"
#include "chat/grouptalk/GroupTalkController.h"
#include "engine/QunProvider.h"
#include "foundation/Log.h"
#include "foundation/Money.h"
#include "groups/GroupsLiveSupport.h"
#include "shell/navigation/GroupMemberViewDelegate.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/routes/ShellRoutes.h"
#include "shell/tabs/MainTabsViewController.h"
#include "storage/Dialog.h"
#include "support/DevUser.h"
#include "support/QmlNavigation.h"
#include "support/RouteRecorder.h"
#include "wallet/WalletScreens.h"
#include "wallet/pay/PaypasswordViewController.h"
#include "wallet/redpacket/HongCardController.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextCursor>
#include <QTextDocument>

namespace {

using testsupport::DevUser;

class GroupTalkLive : public shelltest::ShellTest {
protected:
    static void SetUpTestSuite() {
        testsupport::DevServer::Options o;
        o.seedDemo = true;
        o.writeClientConfig = true;
        o.testEndpoints = true;
        o.extraArgs = {QStringLiteral("--seed-demo-groups")};
        shared_ = new testsupport::DevServer(o);
        started_ = shared_->start();
        thirdJoined_ = false;
    }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }

    GroupTalkLive() { chat::registerQmlTypes(); }

    void SetUp() override {
        ASSERT_TRUE(started_) << shared_->errorText().toStdString();
        const auto loaded = ClientConfig::load(shared_->clientConfigPath());
        ASSERT_TRUE(loaded.config.has_value()) << loaded.error.toStdString();
        ClientConfig::install(*loaded.config);
        ASSERT_TRUE(control.open(shared_->imAddress()));
        owner = DevUser::signIn(*shared_, QStringLiteral("demo1"));
        for (const QVariant& g : owner->post(QStringLiteral("api/auth/getGroupInfoList"), {}).data.toList())
            if (g.toMap().value("gName") == QStringLiteral("Demo group")) gid = g.toMap().value("gId").toString();
        ASSERT_FALSE(gid.isEmpty());
        // The third member: demo1's friend, invited into the demo group once.
        if (!thirdJoined_) {
            third = groupslive::newUser(*shared_, QStringLiteral("third_grouptalk"), QStringLiteral("林小雨"));
            groupslive::befriend(*owner, *third);
            ASSERT_TRUE(owner->post(QStringLiteral("api/group/groupMembersList"),
                                    {{"groupId", gid}, {"membersList", third->uid()}})
                            .ok);
            thirdJoined_ = true;
        } else {
            third = DevUser::signIn(*shared_, QStringLiteral("third_grouptalk"));
        }
        // As the demo group is at rest: no slow mode, nobody muted, demo2 an ordinary member.
        const auto [uid2, token2] = session(QStringLiteral("demo2"));
        demo2Uid = uid2;
        demo2Token = token2;
        ASSERT_TRUE(asOwner("api/group/setDelaySendMsgPermission", {{"groupId", gid}, {"delaySecond", 0}}));
        ASSERT_TRUE(ban(2));
        ASSERT_TRUE(ban(3, demo2Uid));
        ASSERT_TRUE(asOwner("api/group/groupAdministrator", {{"groupId", gid}, {"role", "2"}, {"userUid", demo2Uid}}));
    }

    bool asOwner(const char* path, const QVariantMap& body) { return owner->post(QString::fromLatin1(path), body).ok; }
    bool ban(int type, const QString& who = QString()) {
        QVariantMap body{{"bannedGroupId", gid}, {"bannedTime", "21600"}, {"bannedType", type}, {"userId", owner->uid()}};
        if (!who.isEmpty()) body.insert("bannedUserId", who);
        return asOwner("api/group/groupBanned", body);
    }
    QVariantMap recordAs(DevUser& viewer) {
        return viewer.post(QStringLiteral("api/group/groupInformation"), {{"groupId", gid}, {"userUid", viewer.uid()}})
            .data.toMap();
    }

    // A bare IM device of a user.
    std::unique_ptr<RawImClient> device(const QString& uid, const QString& token) {
        auto c = std::make_unique<RawImClient>();
        EXPECT_TRUE(c->open(shared_->imAddress()));
        EXPECT_EQ(c->signIn(uid, token), 200);
        return c;
    }
    std::unique_ptr<RawImClient> ownerDevice() { return device(owner->uid(), owner->user->accessToken); }
    // The group's text of that content, as a device received it.
    static std::optional<QJsonObject> groupText(RawImClient& c, const QString& gid, const QString& text, int timeoutMs = 20000) {
        return c.waitFor([&](const QJsonObject& p) {
            return p.value("gId").toString() == gid && p.value("msgType").toInteger() == 5 && p.value("txt").toString() == text;
        }, timeoutMs);
    }
    static int groupTextCount(const RawImClient& c, const QString& text) {
        int n = 0;
        for (const QJsonObject& p : c.received) n += p.value("msgType").toInteger() == 5 && p.value("txt").toString() == text;
        return n;
    }

    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000) {
        return testsupport::waitUntil([&] {
            clock->advance(10);
            return condition();
        }, timeoutMs);
    }

    // demo2 launched and on the demo group's chat, its record from the server applied. Opened by
    // its route, or made with the test's clock as the slow mode's.
    chat::GroupTalkController* openAsDemo2(bool onTestClock = false) {
        return openAs(demo2Uid, demo2Token, QStringLiteral("Demo Two"), onTestClock);
    }
    chat::GroupTalkController* openAs(const QString& uid, const QString& token, const QString& nickname,
                                      bool onTestClock = false) {
        archiveUser(uid, token, nickname);
        launch();
        EXPECT_TRUE(waitFor([&] { return app->signedIn(); }));
        MainTabsViewController* tabs = app->mainViewController();
        if (!tabs) return nullptr;
        onScreen = std::make_unique<shell::RootAppearance>(*app);
        tabs->setSelectedIndex(MainTabsViewController::kMessagesTab);
        nav = tabs->tab(MainTabsViewController::kMessagesTab);
        EXPECT_TRUE(waitFor([&] { return app->account()->qunProvider()->getGroupInfoByGid(gid) != nullptr; }));
        EXPECT_TRUE(testsupport::loadNavigationView(harness, nav)) << harness.warnings().join('\n').toStdString();
        return push(onTestClock);
    }
    chat::GroupTalkController* push(bool onTestClock) {
        if (onTestClock) {
            chat::ChatScreenDependencies deps;
            deps.chat = chat::ChatService::overAccount(app->account());
            deps.dialog = Dialog::groupDialog(gid, QStringLiteral("Demo group"));
            nav->pushViewController(
                new chat::GroupTalkController(gid, QStringLiteral("Demo group"), std::move(deps), nullptr, nullptr, clock),
                false);
        } else {
            ViewControllerFactory::goGroupChattingViewController(nav, gid, QStringLiteral("Demo group"));
        }
        auto* screen = qobject_cast<chat::GroupTalkController*>(nav->topViewController());
        EXPECT_TRUE(screen) << "the route opens the group chat";
        if (!screen) return nullptr;
        EXPECT_TRUE(waitFor([&] { return screen->ge() != nullptr; })) << "the group record from the server";
        harness.settle();
        return screen;
    }

    void shot(const QString& name) {
        harness.settle();
        talklive::screenshot(harness, name);
    }
    // The Chinese screen as it stands; then the chat opened again in English (as the application
    // rebuilds its screens for a new language), brought to the same state by `setup`, and closed.
    void screenshots(const QString& step, bool onTestClock = false,
                     const std::function<void(chat::GroupTalkController*)>& setup = {}) {
        shot(QStringLiteral("group-live-%1-zh-Hans.png").arg(step));
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("en")});
        if (chat::GroupTalkController* english = push(onTestClock)) {
            if (setup) setup(english);
            shot(QStringLiteral("group-live-%1-en.png").arg(step));
            nav->popViewControllerAnimated(false);
        }
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        harness.settle();
    }

    // The toast the screen or the window shows now.
    bool toastShown(chat::GroupTalkController* screen, const QString& text) {
        return screen->screenToast() == text || toast().texts().contains(text);
    }

    // The more panel's red-packet item: the send screen it opens.
    wallet::HongCardController* openSendScreen(chat::GroupTalkController* screen) {
        screen->messagesInputToolbarDidPressRightBarButton(screen->inputToolbar());  // the more button
        const auto& items = screen->bottomBoxMoreView()->shareMenuItems();
        for (int i = 0; i < items.size(); ++i)
            if (items[i].actionId == chat::GroupTalkController::RedPacket) {
                screen->bottomBoxMoreView()->menuItemButtonAction(i);
                break;
            }
        return qobject_cast<wallet::HongCardController*>(nav->topViewController());
    }
    static qint64 cents(DevUser& u) {
        const auto reply = u.post(QStringLiteral("api/account/apiAccountBalance"), {});
        return Money::parse(reply.data.toMap().value(QStringLiteral("balance")).toString()).value_or(-1);
    }
    // The user's bill rows of one kind for the packet.
    static int bills(DevUser& u, int type, qint64 redId) {
        int n = 0;
        for (const QVariant& b : u.post(QStringLiteral("api/dev/walletBills"), {}).data.toList())
            n += b.toMap().value("type").toInt() == type && b.toMap().value("redid").toLongLong() == redId;
        return n;
    }
    // The red-packet messages of the group a device received.
    static QList<QJsonObject> groupPackets(const RawImClient& c, const QString& gid) {
        QList<QJsonObject> out;
        for (const QJsonObject& p : c.received)
            if (p.value("gId").toString() == gid && p.value("msgType").toInteger() == 7) out << p;
        return out;
    }

    // Typing at the composer's cursor, as the text view does.
    static void type(chat::GroupTalkController* screen, const QString& text) {
        chat::ChatComposerTextView* composer = screen->composer();
        QTextCursor c(composer->document());
        c.setPosition(qBound(0, composer->cursorPosition(), composer->length()));
        c.insertText(text);
        composer->moveCursor(c.position());
    }

    static inline testsupport::DevServer* shared_ = nullptr;
    static inline bool started_ = false;
    static inline bool thirdJoined_ = false;

    testsupport::InstalledRoutes<Routes::Messages, Routes::Chat, Routes::GroupChat, Routes::SendRed, Routes::OpenRed,
                                 Routes::PayPassword>
        routes{[] {
            shell::install();
            chat::install();
            wallet::install();
        }};
    testsupport::RouteRecorder<Routes::GroupMembers, Routes::Web> screens;
    std::unique_ptr<DevUser> owner, third;
    QString gid, demo2Uid, demo2Token;
    NavigationController* nav = nullptr;
    std::unique_ptr<shell::RootAppearance> onScreen;
    testsupport::QmlHarness harness;
};

TEST_F(GroupTalkLive, AMentionReachesTheMentionedMemberWithItsUserId) {
    auto demo1 = ownerDevice();
    auto* screen = openAsDemo2();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->noticeVisible()) << "the demo group's notice";

    // "@" opens the member picker of the group (use 5), with the screen as its delegate.
    type(screen, QStringLiteral("@"));
    ASSERT_TRUE(waitFor([&] { return screens.count<Routes::GroupMembers>() == 1u; })) << "typing @ opens the member picker";
    const Routes::GroupMembersArgs picker = screens.last<Routes::GroupMembers>();
    EXPECT_EQ(picker.usedFor, 5);
    EXPECT_EQ(picker.gid, gid);
    auto* delegate = qobject_cast<GroupMemberViewDelegate*>(picker.delegate.data());
    ASSERT_TRUE(delegate);

    // The picker hands back demo1 as the server lists it.
    GroupMemberEntity chosen;
    const auto listed = DevUser::signIn(*shared_, QStringLiteral("demo2"));
    for (const QVariant& m : listed->post(QStringLiteral("api/group/groupMember"),
                                          {{"groupId", gid}, {"pageIndex", 1}, {"pageSize", 50}, {"keyWorld", ""}})
                                 .data.toList())
        if (m.toMap().value("userUid").toString() == owner->uid()) {
            chosen.user_uid = owner->uid();
            chosen.g_id = gid;
            chosen.nickname = m.toMap().value("nickname").toString();
            chosen.nickname_ingroup = m.toMap().value("nicknameIngroup").toString();
            chosen.role = m.toMap().value("role").toString();
        }
    ASSERT_EQ(chosen.nickname, QStringLiteral("Demo One"));
    delegate->awokeFriendModel(chosen);
    nav->popViewControllerAnimated(false);  // as the picker closes itself
    EXPECT_EQ(screen->composer()->text(), QStringLiteral("@Demo One ")) << "the typed @ is replaced by the mention";
    type(screen, QStringLiteral("明天的例会改到十点"));
    shot(QStringLiteral("group-live-mention-zh-Hans.png"));

    screen->sendMessage();  // the input bar's send
    const QString sent = QStringLiteral("@Demo One 明天的例会改到十点");
    const auto received = groupText(*demo1, gid, sent);
    ASSERT_TRUE(received) << "demo1's device receives the text";
    EXPECT_EQ(received->value("remind").toString(), owner->uid()) << "with demo1 as its mention list";
    EXPECT_EQ(received->value("fid").toString(), demo2Uid);
    EXPECT_TRUE(screen->mentions()->deduplicationArrs().isEmpty());

    // The next text mentions nobody.
    type(screen, QStringLiteral("收到请回复"));
    screen->sendMessage();
    const auto next = groupText(*demo1, gid, QStringLiteral("收到请回复"));
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->value("remind").toString().isEmpty());
    screenshots(QStringLiteral("mentioned"));
}

TEST_F(GroupTalkLive, TheWebMenuEntryOpensTheServedPage) {
    auto* screen = openAsDemo2();
    ASSERT_TRUE(screen);
    const QString page = shared_->httpBase() + QStringLiteral("/pages/demo-group.html");

    // The group's entry after the fixed items (photo, camera, video and perhaps red packets).
    int index = -1;
    ASSERT_TRUE(waitFor([&] {
        const auto& items = screen->bottomBoxMoreView()->shareMenuItems();
        for (int i = 0; i < items.size(); ++i)
            if (items[i].actionId == chat::GroupTalkController::WebPage && items[i].title == QStringLiteral("群主页")) index = i;
        return index >= 0;
    })) << "the web-menu entry in the more panel";
    EXPECT_GE(index, 3);
    EXPECT_EQ(screen->bottomBoxMoreView()->shareMenuItems()[index].meunInfo.value("path").toString(), page);

    screen->messagesInputToolbarDidPressRightBarButton(screen->inputToolbar());  // the more button
    EXPECT_EQ(screen->bottomBoxContentViewState(), 3);
    screenshots(QStringLiteral("web-menu"), false, [this](chat::GroupTalkController* english) {
        waitFor([&] { return english->bottomBoxMoreView()->shareMenuItems().size() > 4; }, 5000);
        english->messagesInputToolbarDidPressRightBarButton(english->inputToolbar());
    });

    screen->bottomBoxMoreView()->menuItemButtonAction(index);
    ASSERT_EQ(screens.count<Routes::Web>(), 1u) << "tapping the entry opens the web route";
    const Routes::WebArgs web = screens.last<Routes::Web>();
    EXPECT_EQ(web.webUrl, page);
    EXPECT_EQ(web.homePathUrl, page);
    EXPECT_EQ(web.groupId, gid);
    EXPECT_EQ(web.type, 2u);
    EXPECT_EQ(screen->bottomBoxContentViewState(), 0) << "the panel closes";

    // The page behind it is served.
    QNetworkAccessManager net;
    QNetworkReply* reply = net.get(QNetworkRequest(QUrl(web.webUrl)));
    ASSERT_TRUE(testsupport::waitUntil([reply] { return reply->isFinished(); }, 20000));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_TRUE(reply->readAll().contains("Demo group page"));
    reply->deleteLater();
}

TEST_F(GroupTalkLive, SlowModeHoldsTheMemberBackUntilTheIntervalHasPassed) {
    ASSERT_TRUE(asOwner("api/group/setDelaySendMsgPermission", {{"groupId", gid}, {"delaySecond", 30}}));
    auto demo1 = ownerDevice();
    auto* screen = openAsDemo2(true);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitFor([&] { return screen->slowMode()->interval() == 30; }));
    EXPECT_TRUE(screen->canSendMsg()) << "no stored date: the first text goes at once";

    type(screen, QStringLiteral("第一条"));
    screen->sendMessage();
    ASSERT_TRUE(groupText(*demo1, gid, QStringLiteral("第一条")));

    // The countdown: the send date is kept, and the next tick shows the wait.
    const auto sentAt = chat::SlowMode::DateStore::userDefaults().get(chat::SlowMode::storeKey(gid, demo2Uid));
    ASSERT_TRUE(sentAt.has_value()) << "the send date is kept";
    const auto remainder = [&] { return 30 - (clock->nowMs() - *sentAt) / 1000; };
    clock->advance(1000);
    ASSERT_TRUE(waitFor([&] { return screen->slowWaiting(); }));
    const qint64 shown = screen->slowMode()->remainingSeconds();
    EXPECT_GE(shown, 28);
    EXPECT_LE(shown, 30);
    EXPECT_EQ(screen->slowMode()->sendButtonTitle(), QStringLiteral("%1s").arg(shown));
    EXPECT_DOUBLE_EQ(screen->slowMode()->barButtonsAlpha(), 0.5);
    clock->advance(1000);
    EXPECT_EQ(screen->slowMode()->remainingSeconds(), shown - 1) << "one second later, one less";

    // The next text is held: the toast tells the remainder, nothing is sent.
    const int rows = screen->listModel()->rowCount();
    type(screen, QStringLiteral("第二条"));
    const qint64 left = remainder();
    screen->sendMessage();
    EXPECT_TRUE(toastShown(screen, QStringLiteral("慢速模式已启用，您可以在%1秒发送下一条消息").arg(left)))
        << toast().texts().join('|').toStdString() << " / " << screen->screenToast().toStdString();
    EXPECT_EQ(screen->listModel()->rowCount(), rows);
    screenshots(QStringLiteral("slow-mode"), true, [this](chat::GroupTalkController* english) {
        type(english, QStringLiteral("Second message"));
        clock->advance(1000);
        waitFor([&] { return english->slowWaiting(); }, 5000);
    });

    // Once the interval has passed the button reads "发送" again and the next text goes.
    clock->advance(30 * 1000);
    ASSERT_TRUE(waitFor([&] { return screen->canSendMsg(); }));
    EXPECT_EQ(screen->slowMode()->sendButtonTitle(), QStringLiteral("发送"));
    screen->composer()->setText(QString());
    type(screen, QStringLiteral("第三条"));
    screen->sendMessage();
    ASSERT_TRUE(groupText(*demo1, gid, QStringLiteral("第三条")));
    EXPECT_EQ(groupTextCount(*demo1, QStringLiteral("第二条")), 0) << "the held text never reached the server";
}

TEST_F(GroupTalkLive, TheOwnersMuteCoversTheComposerAndLiftingItUncovers) {
    auto demo1 = ownerDevice();
    auto* screen = openAsDemo2();
    ASSERT_TRUE(screen);
    ASSERT_FALSE(screen->coverShown());

    ASSERT_TRUE(ban(1, demo2Uid));
    ASSERT_TRUE(waitFor([&] { return screen->coverShown(); })) << "the mute notice brings the cover";
    EXPECT_EQ(screen->coverText(), QStringLiteral("你已被禁言"));
    EXPECT_FALSE(screen->toolbarEnabled());
    EXPECT_TRUE(screen->getMutedState());
    screenshots(QStringLiteral("muted"), false, [this](chat::GroupTalkController* english) {
        waitFor([&] { return english->coverShown(); }, 5000);
    });

    // A text that goes out all the same (sent before the notice came, say) is held back by the
    // server, which names it in its answer: the screen shows why, demo1's device never gets it.
    const QString held = QStringLiteral("禁言中的一条");
    screen->sendMessage(held, QString());
    EXPECT_TRUE(waitFor([&] { return screen->screenToast() == QStringLiteral("你已被禁言"); }))
        << screen->screenToast().toStdString();
    EXPECT_FALSE(groupText(*demo1, gid, held, 300));

    ASSERT_TRUE(ban(3, demo2Uid));
    ASSERT_TRUE(waitFor([&] { return !screen->coverShown(); })) << "unmuted: the cover goes";
    EXPECT_TRUE(screen->toolbarEnabled());

    ASSERT_TRUE(ban(0));
    ASSERT_TRUE(waitFor([&] { return screen->coverShown(); })) << "everyone muted";
    EXPECT_EQ(screen->coverText(), QStringLiteral("全员禁言"));
    screenshots(QStringLiteral("all-muted"), false, [this](chat::GroupTalkController* english) {
        waitFor([&] { return english->coverShown(); }, 5000);
    });

    ASSERT_TRUE(ban(2));
    ASSERT_TRUE(waitFor([&] { return !screen->coverShown(); }));
    EXPECT_FALSE(screen->getMutedState());
}

TEST_F(GroupTalkLive, AMuteOnAStaleAdministratorRoleIsRefusedAndNothingChanges) {
    ASSERT_TRUE(asOwner("api/group/groupAdministrator", {{"groupId", gid}, {"role", "1"}, {"userUid", demo2Uid}}));
    auto member = device(third->uid(), third->user->accessToken);
    auto demo1 = ownerDevice();
    auto* screen = openAsDemo2();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->ge()->role, QStringLiteral("1"));

    // The third member speaks; demo2's screen shows it.
    const QString fp = QStringLiteral("third-%1").arg(QDateTime::currentMSecsSinceEpoch());
    member->send({{"route", "2"}, {"type", 2}, {"msgType", 5}, {"fid", third->uid()}, {"gId", gid}, {"tid", gid},
                  {"txt", "大家好"}, {"fp", fp}, {"name", "林小雨"}});
    ASSERT_TRUE(waitFor([&] { return screen->listModel()->rowOf(fp) >= 0; })) << "the member's text on the screen";

    // Demoted while the screen is open: the notice shows, the device's record takes the new role,
    // the screen keeps the role it had when it appeared.
    ASSERT_TRUE(asOwner("api/group/groupAdministrator", {{"groupId", gid}, {"role", "2"}, {"userUid", demo2Uid}}));
    ASSERT_TRUE(waitFor([&] {
        for (int r = 0; r < screen->listModel()->rowCount(); ++r)
            if (screen->listModel()->messageAt(r) && screen->listModel()->messageAt(r)->msgType == 96) return true;
        return false;
    })) << "the administrator notice on the screen";
    // The device's record of the group was read again with the notice: it holds the new role.
    EXPECT_TRUE(waitFor([&] {
        const GroupEntityPtr record = app->account()->qunProvider()->getGroupInfoByGid(gid);
        return record && record->role == QStringLiteral("2");
    })) << "the cached role after the notice";

    // The menu on the member's message, by the role the screen holds (the device's record, read
    // when the screen appeared).
    ASSERT_TRUE(waitFor([&] {
        screen->longPressAction(screen->listModel()->rowOf(fp));
        return screen->isMenuVisible();
    })) << "the long-press menu on the member's message";
    int muteIndex = -1;
    const QVariantList entries = screen->menuEntries();
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].toMap().value("type").toULongLong() == chat::MenuItemType::Mute) muteIndex = i;
    ASSERT_GE(muteIndex, 0) << "the screen still offers an administrator's mute";
    member->received.clear();
    screen->chooseMenuEntry(muteIndex);
    clock->advance(chat::MessageMenuActions::kActionDelayMs);
    // The server refuses: its answer shows, never a success.
    EXPECT_TRUE(waitFor([&] { return toastShown(screen, QStringLiteral("只有群主和管理员可以操作")); }))
        << toast().texts().join('|').toStdString();
    EXPECT_FALSE(toastShown(screen, QStringLiteral("禁言成功")));

    // Nothing changed: the member is free, heard no mute notice and still speaks.
    EXPECT_EQ(recordAs(*third).value("memberBannedState").toInt(), 1);
    EXPECT_FALSE(member->waitFor([](const QJsonObject& p) { return p.value("msgType").toInteger() == 91; }, 300));
    member->send({{"route", "2"}, {"type", 2}, {"msgType", 5}, {"fid", third->uid()}, {"gId", gid}, {"tid", gid},
                  {"txt", "还能说话"}, {"fp", fp + "-2"}, {"name", "林小雨"}});
    EXPECT_TRUE(groupText(*demo1, gid, QStringLiteral("还能说话")));
}

// demo1 pays a lucky packet of 10.00 in 3 parts on the send screen of the group chat's more panel,
// tapping send and the sixth digit twice: one request, one debit, one message in every member's
// chat, and no PIN in the log. demo2, demo3 and demo4 open it: the parts sum to exactly 10.00, each
// with one bill row; a fourth open moves nothing; a wrong PIN is refused; an unopened packet
// comes back once after a day.
TEST_F(GroupTalkLive, ALuckyPacketPaidOnTheSendScreenIsSharedOutExactly) {
    const auto [uid1, token1] = session(QStringLiteral("demo1"));
    auto demo2 = DevUser::signIn(*shared_, QStringLiteral("demo2"));
    auto demo3 = DevUser::signIn(*shared_, QStringLiteral("demo3"));
    auto demo4 = DevUser::signIn(*shared_, QStringLiteral("demo4"));
    std::vector<std::unique_ptr<RawImClient>> devices;
    for (DevUser* u : {demo2.get(), demo3.get(), demo4.get()}) devices.push_back(device(u->uid(), u->user->accessToken));
    auto* screen = openAs(uid1, token1, QStringLiteral("Demo One"));
    ASSERT_TRUE(screen);
    const qint64 before1 = cents(*owner);
    int sentBills = 0;
    for (const QVariant& b : owner->post(QStringLiteral("api/dev/walletBills"), {}).data.toList())
        sentBills += b.toMap().value("type").toInt() == 20;

    QStringList logged;
    Log::setSink([&logged](const QString& entry) { logged << entry; });
    wallet::HongCardController* send = openSendScreen(screen);
    ASSERT_TRUE(send) << "the more panel opens the send screen";
    EXPECT_TRUE(send->group());
    EXPECT_TRUE(send->canEditPrompt()) << "the owner";
    send->selectKind(1);
    ASSERT_TRUE(send->editAmount(QStringLiteral("10.00")));
    ASSERT_TRUE(send->editCount(QStringLiteral("3")));
    send->clickSendRedEnvelopes();
    send->clickSendRedEnvelopes();
    for (const QChar d : QStringLiteral("1234566")) send->typePinDigit(QString(d));
    send->clickSendRedEnvelopes();
    ASSERT_TRUE(waitFor([&] {
        for (const auto& d : devices)
            if (groupPackets(*d, gid).isEmpty()) return false;
        return true;
    })) << "every member's chat gets the packet";
    Log::setSink(nullptr);
    const qint64 redId = groupPackets(*devices[0], gid).first().value("redId").toVariant().toLongLong();
    ASSERT_GT(redId, 0);
    for (const auto& d : devices) EXPECT_EQ(groupPackets(*d, gid).size(), 1);
    EXPECT_EQ(cents(*owner), before1 - 1000) << "one debit";
    int sentAfter = 0;
    for (const QVariant& b : owner->post(QStringLiteral("api/dev/walletBills"), {}).data.toList())
        sentAfter += b.toMap().value("type").toInt() == 20;
    EXPECT_EQ(sentAfter, sentBills + 1) << "one request";
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash("123456", QCryptographicHash::Md5).toHex());
    for (const QString& entry : logged) {
        EXPECT_FALSE(entry.contains(QStringLiteral("123456"))) << entry.toStdString();
        EXPECT_FALSE(entry.contains(md5)) << entry.toStdString();
    }

    // The three open it; the parts sum to the total, each with its bill row.
    qint64 sum = 0;
    for (DevUser* u : {demo2.get(), demo3.get(), demo4.get()}) {
        const qint64 was = cents(*u);
        const auto opened = u->post(QStringLiteral("api/redpacks/openRedPacks"),
                                    {{"redPackId", QString::number(redId)}, {"userUid", u->uid()}});
        ASSERT_TRUE(opened.ok) << u->uid().toStdString();
        const qint64 part = Money::parse(opened.data.toMap().value("redRecord").toMap().value("myAmount").toString()).value_or(0);
        EXPECT_GE(part, 1);
        EXPECT_EQ(cents(*u), was + part);
        EXPECT_EQ(bills(*u, 23, redId), 1);
        sum += part;
    }
    EXPECT_EQ(sum, 1000);
    const qint64 at = cents(*owner);
    EXPECT_FALSE(owner->post(QStringLiteral("api/redpacks/openRedPacks"), {{"redPackId", QString::number(redId)}}).ok);
    EXPECT_EQ(cents(*owner), at) << "a fourth open moves nothing";

    // A wrong PIN on the screen: refused, nothing paid or sent.
    wallet::HongCardController* again = openSendScreen(screen);
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->editAmount(QStringLiteral("1")));
    ASSERT_TRUE(again->editCount(QStringLiteral("1")));
    again->clickSendRedEnvelopes();
    for (const QChar d : QStringLiteral("000000")) again->typePinDigit(QString(d));
    ASSERT_TRUE(waitFor([&] { return again->pinState() == wallet::HongCardController::PinHidden; }));
    EXPECT_TRUE(toast().texts().contains(QStringLiteral("支付密码错误")));
    EXPECT_EQ(cents(*owner), at);
    again->back();

    // An unopened packet's money comes back once, a day later.
    const auto unopened = owner->post(QStringLiteral("api/redpacks/sendRedPack"),
                                      {{"type", "2"}, {"toId", gid}, {"money", "1.00"}, {"count", "2"},
                                       {"payPassword", "123456"}, {"description", "x"}, {"fromId", owner->uid()}});
    ASSERT_TRUE(unopened.ok);
    const qint64 unopenedId = unopened.data.toMap().value("redid").toLongLong();
    ASSERT_TRUE(owner->post(QStringLiteral("api/dev/ageRedPack"), {{"redPackId", QString::number(unopenedId)}, {"hours", 25}}).ok);
    EXPECT_EQ(cents(*owner), at);
    EXPECT_EQ(cents(*owner), at);
    EXPECT_EQ(bills(*owner, 24, unopenedId), 1);
}

// demo4 has no pay password: the send screen opens the pay-password screen, which sets one; the
// record is marked, and the next send asks for the PIN.
TEST_F(GroupTalkLive, APayPasswordIsSetFromTheSendScreen) {
    const auto [uid4, token4] = session(QStringLiteral("demo4"));
    auto* screen = openAs(uid4, token4, QStringLiteral("Demo Four"));
    ASSERT_TRUE(screen);
    ASSERT_FALSE(app->account()->loginUser().hasPayPassword());
    wallet::HongCardController* send = openSendScreen(screen);
    ASSERT_TRUE(send);
    ASSERT_TRUE(send->editAmount(QStringLiteral("1")));
    ASSERT_TRUE(send->editCount(QStringLiteral("1")));
    send->clickSendRedEnvelopes();
    auto* pin = qobject_cast<wallet::PaypasswordViewController*>(nav->topViewController());
    ASSERT_TRUE(pin) << "the pay-password screen instead of the PIN";
    for (int round = 0; round < 2; ++round) {
        for (const QChar d : QStringLiteral("975310")) pin->typeDigit(QString(d));
        pin->pwdClick();
    }
    ASSERT_TRUE(waitFor([&] { return nav->topViewController() == send; })) << "closes once set";
    EXPECT_TRUE(app->account()->loginUser().hasPayPassword());
    send->clickSendRedEnvelopes();
    EXPECT_EQ(send->pinState(), wallet::HongCardController::PinEntering);
    send->closePin();
}


}  // namespace
