// The forward screens headless, against the recording engine and the shared areas' fakes:
//  - the forward screen lists the user's chats live (one-to-one and group only, pinned first as
//    published, renamed and moved in place) and forwards at once on a tap;
//  - each target's way back once the engine has reported, carried to the main thread from the
//    engine's worker; never past the root;
//  - a screen closed before the report is left alone, and the opener's confirmation runs once
//    all the same;
//  - kinds that are not forwarded call nothing and navigate nowhere;
//  - the contact picker's friends, count and search picker, the group picker's live list and
//    count line, and the picture share's targets, card and refusals.
#include "ForwardFixture.h"

#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "support/RouteRecorder.h"

#include <QThread>

namespace test_forward_screens {
namespace {

using namespace forwardtest;

class ForwardScreens : public ForwardTest {
protected:
    // Runs the pending report on a worker thread and checks that the stack changes only once the
    // main thread runs what was posted, and there.
    void reportFromWorkerAndSettle() {
        const QStringList before = stackNames();
        QList<QThread*> changedOn;
        const auto watch = QObject::connect(stack.nav.get(), &NavigationController::stackChanged,
                                            [&] { changedOn << QThread::currentThread(); });
        engine->reportFromWorker(0);
        EXPECT_EQ(stackNames(), before) << "nothing moves before the main thread runs";
        testsupport::drainMainQueue();
        QObject::disconnect(watch);
        for (QThread* t : changedOn) EXPECT_EQ(t, QCoreApplication::instance()->thread());
    }
};

// ---- the forward screen's list ----

TEST_F(ForwardScreens, TheForwardScreenListsTheChatsLiveAndNothingElse) {
    showOpener();
    ForwardViewController* screen = openForward(messageOf(MsgType::kText));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), QStringLiteral("转发"));
    const MessageDtoPtr pinned = entry(0, QStringLiteral("1001_2002"), QStringLiteral("2002"), QStringLiteral("李娜"), true);
    const MessageDtoPtr group = entry(2, QStringLiteral("g1"), QStringLiteral("g1"), QStringLiteral("项目\n群"));
    const MessageDtoPtr single = entry(0, QStringLiteral("1001_2003"), QStringLiteral("2003"), QStringLiteral("王芳"));
    stack.conversations->publish({pinned, entry(3, QStringLiteral("req"), QString(), QStringLiteral("确认提醒")), group,
                                  entry(5, QStringLiteral("draft"), QStringLiteral("2009"), QStringLiteral("草稿")),
                                  entry(6, QStringLiteral("alarm"), QString(), QStringLiteral("通知")), single,
                                  entry(8, QStringLiteral("accepted"), QStringLiteral("2010"), QStringLiteral("已接受"))});
    testsupport::drainMainQueue();
    auto titles = [&] {
        QStringList out;
        for (int i = 0; i < screen->rows()->rowCount(); ++i) out << screen->rows()->rowAt(i).title;
        return out;
    };
    EXPECT_EQ(titles(), (QStringList{"李娜", "项目群", "王芳"}));
    EXPECT_TRUE(screen->rows()->rowAt(0).pinned);

    // Renamed and pinned while the screen is open: redrawn in its new place, row by row.
    int resets = 0;
    QObject::connect(screen->rows(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    auto renamed = std::make_shared<MessageDto>(*single);
    renamed->name = QStringLiteral("王芳（设计）");
    renamed->isTop = true;
    stack.conversations->publish({renamed, pinned, entry(3, QStringLiteral("req"), QString(), QStringLiteral("确认提醒")), group});
    testsupport::drainMainQueue();
    EXPECT_EQ(titles(), (QStringList{"王芳（设计）", "李娜", "项目群"}));
    EXPECT_EQ(resets, 0);

    // A tap on a friend request is impossible; a tap on the group forwards there with the
    // group nickname.
    stack.groups->groups.insert(QStringLiteral("g1"), groupOf(QStringLiteral("g1"), QStringLiteral("项目群"),
                                                               QStringLiteral("小王")));
    screen->selectRow(2);
    ASSERT_EQ(engine->log->ops(), QStringList{"sendPlainText"});
    EXPECT_EQ(engine->argsOf("sendPlainText").first().toList(),
              (QVariantList{QStringLiteral("g1"), QStringLiteral("小王"), QStringLiteral("转给你看看"), QStringLiteral("g1"),
                            quint64(2)}));
}

TEST_F(ForwardScreens, TheNewChatEntryOpensTheContactPickerForTheSameMessageAndConfirmation) {
    testsupport::RouteRecorder<Routes::ForwardContact> screens;
    showOpener();
    const ChatMessagePtr m = messageOf(MsgType::kImage);
    ForwardViewController* screen = openForward(m);
    screen->addChatActon();
    ASSERT_EQ(screens.count<Routes::ForwardContact>(), 1u);
    EXPECT_EQ(screens.last<Routes::ForwardContact>().temp_msg_p, m);
    ASSERT_TRUE(screens.last<Routes::ForwardContact>().confirm);
    screens.last<Routes::ForwardContact>().confirm->run();
    EXPECT_EQ(confirms, 1);
}

// ---- after the engine's report ----

TEST_F(ForwardScreens, EachTargetGoesBackAsFarAsItsScreenSaysOnTheMainThread) {
    struct Case {
        const char* what;
        quint64 msgType;
        std::function<void(ForwardScreens&)> forward;
        QStringList after;  // the stack once the report has been handled
    };
    const Case cases[] = {
        {"a recent chat from the forward screen", MsgType::kImage,
         [](ForwardScreens& t) {
             ForwardViewController* s = t.openForward(messageOf(MsgType::kImage));
             t.stack.conversations->publish({entry(0, QStringLiteral("1001_2002"), QStringLiteral("2002"), QStringLiteral("李娜"))});
             testsupport::drainMainQueue();
             s->selectRow(0);
         },
         {"Root", "Chat"}},
        {"a friend from the contact picker", MsgType::kText,
         [](ForwardScreens& t) {
             t.openForward(messageOf(MsgType::kText));
             ForWrodContactViewController* s = t.openContacts(messageOf(MsgType::kText), {friendOf("2002", "李娜")});
             s->selectRow(0);
         },
         {"Root"}},
        {"a group from the group picker", MsgType::kVideo,
         [](ForwardScreens& t) {
             t.engine->groups.set({groupOf(QStringLiteral("g1"), QStringLiteral("项目群"))});
             t.openForward(messageOf(MsgType::kVideo));
             t.openContacts(messageOf(MsgType::kVideo), {});
             ForWardGroupController* s = t.openGroups(messageOf(MsgType::kVideo));
             s->selectRow(0);
         },
         {"Root"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->log->clear();
        engine->pending.clear();
        confirms = 0;
        showOpener();
        c.forward(*this);
        ASSERT_EQ(engine->log->calls.size(), 1);
        reportFromWorkerAndSettle();
        QStringList names;
        for (BaseViewController* s : stack.nav->viewControllers())
            names << qobject_cast<PlaceholderViewController*>(s)->missingScreen();
        EXPECT_EQ(names, c.after);
        EXPECT_EQ(confirms, 1);
    }
}

TEST_F(ForwardScreens, AGroupChosenInTheSearchGetsTheMessageAfterTheSearchHasClosed) {
    testsupport::RouteRecorder<Routes::SearchContact> screens;
    for (quint64 kind : {MsgType::kText, MsgType::kFile}) {
        SCOPED_TRACE(kind);
        engine->log->clear();
        engine->pending.clear();
        showOpener();
        ForwardViewController* forward = openForward(messageOf(kind));
        ForWrodContactViewController* picker = openContacts(messageOf(kind), {friendOf("2002", "李娜")});
        picker->searchclickSearcAction();
        ASSERT_EQ(screens.count<Routes::SearchContact>(), 1u + (kind == MsgType::kFile ? 1 : 0));
        const Routes::SearchContactArgs search = screens.last<Routes::SearchContact>();
        EXPECT_EQ(search.isForward, QStringLiteral("2"));
        ASSERT_TRUE(search.returnBlock);
        // What the search does: hands the group over, then closes itself. The engine reports a
        // text inside the call.
        engine->reportAtOnce = kind == MsgType::kText;
        search.returnBlock(nullptr, groupOf(QStringLiteral("g7"), QStringLiteral("读书会"), QStringLiteral("书虫")));
        stack.nav->popViewControllerAnimated(false);
        const QString op = kind == MsgType::kText ? QStringLiteral("sendPlainText") : QStringLiteral("sendFile1");
        ASSERT_EQ(engine->log->ops(), QStringList{op});
        const QVariantList args = engine->argsOf(op).first().toList();
        EXPECT_TRUE(args.contains(QStringLiteral("书虫")));
        EXPECT_TRUE(args.contains(QStringLiteral("g7")));
        EXPECT_TRUE(args.contains(quint64(2)));
        if (kind == MsgType::kText) {
            // Reported inside the call: one screen back, once the main thread runs after the search.
            EXPECT_EQ(stack.nav->topViewController(), picker);
            testsupport::drainMainQueue();
            EXPECT_EQ(stack.nav->topViewController(), forward);
        } else {
            reportFromWorkerAndSettle();
            EXPECT_EQ(stack.nav->depth(), 1);
        }
        engine->reportAtOnce = false;
    }
}

TEST_F(ForwardScreens, AScreenClosedBeforeTheReportIsLeftAloneAndTheConfirmationRunsOnce) {
    showOpener();
    ForwardViewController* screen = openForward(messageOf(MsgType::kVoice));
    stack.conversations->publish({entry(0, QStringLiteral("1001_2002"), QStringLiteral("2002"), QStringLiteral("李娜"))});
    testsupport::drainMainQueue();
    screen->selectRow(0);
    // A second tap while the first is on its way sends nothing more.
    screen->selectRow(0);
    EXPECT_EQ(engine->log->calls.size(), 1);
    EXPECT_TRUE(screen->forwarding());
    // Back before the engine reports: the screen leaves and is deleted.
    stack.nav->popViewControllerAnimated(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    testsupport::drainMainQueue();
    reportFromWorkerAndSettle();
    EXPECT_EQ(stack.nav->topViewController(), opener);
    EXPECT_EQ(stack.nav->depth(), 2);
    EXPECT_EQ(confirms, 1);
}

TEST_F(ForwardScreens, KindsThatAreNotForwardedCallNothingAndStay) {
    for (quint64 kind : {MsgType::kRedPacket, MsgType::kSystemNotice, quint64(17), quint64(99), quint64(4242)}) {
        SCOPED_TRACE(kind);
        engine->log->clear();
        confirms = 0;
        showOpener();
        ForwardViewController* forward = openForward(messageOf(kind));
        stack.conversations->publish({entry(0, QStringLiteral("1001_2002"), QStringLiteral("2002"), QStringLiteral("李娜"))});
        testsupport::drainMainQueue();
        forward->selectRow(0);
        ForWrodContactViewController* contacts = openContacts(messageOf(kind), {friendOf("2002", "李娜")});
        contacts->selectRow(0);
        engine->groups.set({groupOf(QStringLiteral("g1"), QStringLiteral("项目群"))});
        ForWardGroupController* groups = openGroups(messageOf(kind));
        groups->selectRow(0);
        testsupport::drainMainQueue();
        EXPECT_TRUE(engine->log->isEmpty());
        EXPECT_FALSE(forward->forwarding() || contacts->forwarding() || groups->forwarding());
        EXPECT_EQ(stack.nav->depth(), 5);
        EXPECT_EQ(confirms, 0);
    }
}

// ---- the pickers ----

TEST_F(ForwardScreens, TheContactPickerShowsFriendsInSectionsWithTheCountAndAvatarTaps) {
    testsupport::RouteRecorder<Routes::ForwardGroup, Routes::FriendInfo> screens;
    showOpener();
    const ChatMessagePtr m = messageOf(MsgType::kImage);
    ForWrodContactViewController* screen =
        openContacts(m, {friendOf("2002", "李娜", 1), friendOf("2003", "王芳"), friendOf("2004", "Alice")});
    EXPECT_EQ(screen->title(), QStringLiteral("通讯录"));
    EXPECT_EQ(screen->indexTitles(), (QStringList{"A", "L", "W"}));
    EXPECT_EQ(screen->countText(), QStringLiteral(" 3 个好友"));
    EXPECT_FALSE(screen->emptyHintVisible());
    EXPECT_TRUE(screen->rows()->at(screen->rows()->indexOf("2002")).online);

    // Online changes show without a new roster.
    stack.contacts->rosterList.first()->liveStatus = 0;
    stack.contacts->livePipe.putNext({{"李娜", "0", "2002"}});
    testsupport::drainMainQueue();
    EXPECT_FALSE(screen->rows()->at(screen->rows()->indexOf("2002")).online);

    // The avatar opens the user's information, not a forward.
    stack.contacts->profile = friendOf("2003", "王芳");
    screen->tapAvatar(screen->rows()->indexOf("2003"));
    ASSERT_EQ(screens.count<Routes::FriendInfo>(), 1u);
    EXPECT_FALSE(screens.last<Routes::FriendInfo>().canOpenChat);
    stack.nav->popViewControllerAnimated(false);
    EXPECT_TRUE(engine->log->isEmpty());

    // "群聊" hands the message on.
    screen->clickGroupChatAtion();
    ASSERT_EQ(screens.count<Routes::ForwardGroup>(), 1u);
    EXPECT_EQ(screens.last<Routes::ForwardGroup>().temp_msg_p, m);
    stack.nav->popViewControllerAnimated(false);

    // A friend gets the picture under the user's own nickname, in the one-to-one conversation.
    screen->selectRow(screen->rows()->indexOf("2003"));
    EXPECT_EQ(engine->argsOf("sendImageFile").first().toList(),
              (QVariantList{m->media, QStringLiteral("2003"), QStringLiteral("1001_2003"), QStringLiteral("我自己"), quint64(0),
                            qint64(640), qint64(480)}));
}

TEST_F(ForwardScreens, TheContactPickerWithoutFriendsShowsTheHint) {
    showOpener();
    ForWrodContactViewController* screen = openContacts(messageOf(MsgType::kText), {});
    EXPECT_TRUE(screen->emptyHintVisible());
    EXPECT_EQ(screen->countText(), QStringLiteral(" 0 个好友"));
}

TEST_F(ForwardScreens, TheGroupPickerFollowsTheGroupListAndForwardsUnderTheGroupNickname) {
    showOpener();
    engine->groups.set({});
    ForWardGroupController* screen = openGroups(messageOf(MsgType::kFile));
    EXPECT_EQ(screen->title(), QStringLiteral("群组"));
    EXPECT_TRUE(screen->empty());
    EXPECT_EQ(screen->countText(), QStringLiteral(" 0 个群组"));

    engine->groups.set({groupOf(QStringLiteral("g1"), QStringLiteral("项目群"), QString(), true),
                        groupOf(QStringLiteral("g2"), QStringLiteral("读书会"), QStringLiteral("书虫"))});
    testsupport::drainMainQueue();
    EXPECT_FALSE(screen->empty());
    EXPECT_EQ(screen->countText(), QStringLiteral(" 2 个群组"));
    EXPECT_TRUE(screen->rows()->at(0).muted);

    screen->selectRow(0);
    screen->selectRow(1);  // ignored: one forward at a time
    ASSERT_EQ(engine->log->calls.size(), 1);
    EXPECT_EQ(engine->argsOf("sendFile1").first().toList(),
              (QVariantList{QStringLiteral("http://files.test/download/abc/photo.jpg"), qint64(2048), QStringLiteral("g1"),
                            QStringLiteral("g1"), QStringLiteral("我自己"), quint64(2)}));
}

// ---- the picture share ----

class PictureShare : public ForwardScreens {
protected:
    RecentContactViewController* openShare() {
        showOpener();
        engine->sessions = {*entry(0, QStringLiteral("1001_2002"), QStringLiteral("2002"), QStringLiteral("李娜")),
                            *entry(3, QStringLiteral("req"), QString(), QStringLiteral("确认提醒")),
                            *entry(2, QStringLiteral("g1"), QStringLiteral("g1"), QStringLiteral("项目群")),
                            *entry(0, QStringLiteral("1001_2009"), QStringLiteral("2009"), QStringLiteral("陌生人")),
                            *entry(2, QStringLiteral("g2"), QStringLiteral("g2"), QString())};
        stack.contacts->roster.insert(QStringLiteral("2002"), friendOf("2002", "李娜"));
        stack.groups->groups.insert(QStringLiteral("g1"), groupOf(QStringLiteral("g1"), QStringLiteral("项目群"),
                                                                   QStringLiteral("小王")));
        auto* screen = qobject_cast<RecentContactViewController*>(
            ViewControllerFactory::open<Routes::PictureShare>(stack.nav.get(), {}, false));
        testsupport::drainMainQueue();
        return screen;
    }
};

TEST_F(PictureShare, ACardBeforeTheSendAndTheTargetsAsThePictureShareSays) {
    Singleton::sharedSingleton().setSharedPicture(QStringLiteral("https://files.test/download/abc/card.png"), 300, 200);
    RecentContactViewController* screen = openShare();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), QStringLiteral("最近联系人"));
    ASSERT_EQ(screen->rows()->rowCount(), 4);  // the friend-request entry is not listed

    // No longer a friend; a group without a name: nothing.
    screen->selectRow(2);
    screen->selectRow(3);
    EXPECT_FALSE(screen->cardOpen());

    // "取消" sends nothing.
    screen->selectRow(0);
    EXPECT_TRUE(screen->cardOpen());
    screen->cancelClick();
    EXPECT_FALSE(screen->cardOpen());
    EXPECT_TRUE(engine->log->isEmpty());

    // A group: "0" as the target, the conversation id, the group nickname.
    screen->selectRow(1);
    screen->sendClick();
    EXPECT_FALSE(screen->cardOpen());
    EXPECT_EQ(engine->argsOf("sendImageFile").first().toList(),
              (QVariantList{QStringLiteral("https://files.test/download/abc/card.png"), QStringLiteral("0"),
                            QStringLiteral("g1"), QStringLiteral("小王"), quint64(2), qint64(300), qint64(200)}));
    reportFromWorkerAndSettle();
    EXPECT_EQ(stack.nav->topViewController(), opener);
}

TEST_F(PictureShare, AFriendGetsThePictureInTheOneToOneConversation) {
    Singleton::sharedSingleton().setSharedPicture(QStringLiteral("http://files.test/download/abc/p.jpg"));
    RecentContactViewController* screen = openShare();
    screen->selectRow(0);
    screen->sendClick();
    EXPECT_EQ(engine->argsOf("sendImageFile").first().toList(),
              (QVariantList{QStringLiteral("http://files.test/download/abc/p.jpg"), QStringLiteral("2002"),
                            QStringLiteral("1001_2002"), QStringLiteral("我自己"), quint64(0), qint64(0), qint64(0)}));
}

TEST_F(PictureShare, OnlyAnHttpAddressIsSent) {
    for (const QString& path : {QString(), QStringLiteral("/home/me/Pictures/p.jpg"), QStringLiteral("file:///tmp/p.jpg"),
                                QStringLiteral("memory:picture"), QStringLiteral("http://")}) {
        SCOPED_TRACE(path.toStdString());
        Singleton::sharedSingleton().setSharedPicture(path, 10, 10);
        clock->advance(2 * Toast::kTimedToastMs);
        RecentContactViewController* screen = openShare();
        screen->selectRow(0);
        EXPECT_FALSE(screen->cardOpen());
        EXPECT_TRUE(window.toast()->texts().contains(QStringLiteral("图片尚未上传，无法转发")));
        EXPECT_TRUE(engine->log->isEmpty());
    }
    // Replaced after the card opened: refused at the send.
    Singleton::sharedSingleton().setSharedPicture(QStringLiteral("http://files.test/p.jpg"));
    RecentContactViewController* screen = openShare();
    screen->selectRow(0);
    ASSERT_TRUE(screen->cardOpen());
    Singleton::sharedSingleton().setSharedPicture(QStringLiteral("/tmp/p.jpg"));
    screen->sendClick();
    EXPECT_FALSE(screen->cardOpen());
    EXPECT_TRUE(engine->log->isEmpty());
}

TEST_F(PictureShare, TheTwoEntriesOpenTheListsInPictureForwardMode) {
    testsupport::RouteRecorder<Routes::ContactForward, Routes::GroupList> screens;
    RecentContactViewController* screen = openShare();
    screen->chooseContacts();
    ASSERT_EQ(screens.count<Routes::ContactForward>(), 1u);
    EXPECT_EQ(screens.last<Routes::ContactForward>().isForward, QStringLiteral("1"));
    stack.nav->popViewControllerAnimated(false);
    // The group list reads its mode when it is made; afterwards the plain list is the default.
    QString modeWhenMade;
    ViewControllerFactory::route<Routes::GroupList>([&](const Routes::NoArgs&, const ScreenEnvironment&) -> BaseViewController* {
        modeWhenMade = Singleton::sharedSingleton().isForward();
        return new PlaceholderViewController(QStringLiteral("QunsController"));
    });
    screen->chooseGroups();
    EXPECT_EQ(modeWhenMade, QStringLiteral("1"));
    EXPECT_NE(Singleton::sharedSingleton().isForward(), QStringLiteral("1"));
}

}  // namespace
}  // namespace test_forward_screens
