// The messages tab screen on a stack whose services are the recording fakes: the list and its
// deferred reload, the title and the banner, the swipe actions and what they ask for, the "+" menu,
// opening rows, the sign-in take-over and group avatars; and its view.

#include "engine/NotificationCenterFactory.h"

#include "foundation/CustomFontSizeTool.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "shell/app/AppWindow.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/tabs/MessageViewController.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "transport/ClientCoreSDK.h"
#include "ui/Alerts.h"
#include "ui/UIWindow.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Runs MessageViewController as the root of a navigation stack whose services are fakes that write
// to one shared log, so a test can check which calls were made and in what order. build() creates
// the screen, publish() sends a list through the conversations fake and delivers it, and the test
// then calls the screen's methods or moves the fake clock. Asking for a row's swipe actions marks
// a swipe as open, and rows published from then on wait for a timer. Later tests load the same
// navigation controller into a QML view and use the mouse, or measure the items drawn.
const QString kMe = QStringLiteral("1001");

// Makes a record without a tid, enough for groups and system entries. It is returned as a shared
// pointer, so a test can still set fields such as isTop before publishing it.
MessageDtoPtr conversation(const QString& gId, const QString& name, qint64 unread, qint32 type = 0) {
    auto d = std::make_shared<MessageDto>();
    d->gId = gId;
    d->name = name;
    d->msg = QStringLiteral("hello");
    d->num = unread;
    d->type = type;
    return d;
}

// Makes a one-to-one chat. Its gId joins the own id and the other user's, so tid 2002 gives
// "1001_2002", and its name becomes "user 2002". Tests that check read receipts pass their own seq
// to recognise it.
MessageDtoPtr chat(const QString& tid, qint64 unread, qint64 seq = 7) {
    auto d = conversation(QStringLiteral("%1_%2").arg(kMe, tid), QStringLiteral("user ") + tid, unread, 0);
    d->tid = tid;
    d->seq = seq;
    return d;
}

// Drags with the left button from the item's centre by dx, in small steps as a finger would.
void dragItem(QQuickWindow& window, QQuickItem* item, qreal dx) {
    // A missing item fails the test but leaves only this helper; the calling test goes on after
    // the call.
    ASSERT_TRUE(item);
    QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // Captures the position by reference, so each event carries the point reached so far in the
    // drag.
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, at, window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
        QGuiApplication::sendEvent(&window, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    const int steps = 20;
    // With dx = -250 each of the 20 steps moves 12.5 to the left. Events are processed after each
    // step so the view can follow the drag before the next one arrives.
    for (int i = 0; i < steps; ++i) {
        at.rx() += dx / steps;
        send(QEvent::MouseMove, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // For a release, Qt expects the buttons still held after the event, hence none.
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    QCoreApplication::processEvents();
}

// Holds one set of fakes for each test. The order of the members matters: the window is
// constructed from the clock, and the references further down are bound to members of the stack,
// so the clock and the stack must be declared before them.
class MessagesTabTest : public ::testing::Test {
protected:
    MessagesTabTest() {
        stack.window = &window;
        stack.timers = clock;
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        // A stored take-over flag makes a newly built screen sign out, which would add calls to
        // the log of an unrelated test.
        UserDefaults::remove(QStringLiteral("OTHERLOGINSTATUS"));
    }
    ~MessagesTabTest() override {
        // The screens go first, while the window, the clock and the fakes they use still exist.
        nav.reset();
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
    }

    // Builds the screen as the root of a stack whose services are the fakes, loaded as the tab
    // bar loads it.
    MessageViewController& build(ClientCoreSDK* core = nullptr) {
        // Nothing here deletes the screen: it goes away with the navigation controller, so the
        // returned reference must not be used after nav.reset().
        auto* raw = new MessageViewController(core);
        // The function reads the fixture's member each time it is called, so a test can change
        // networkType later and the screen sees the new value at its next look. It is set before
        // loading so that the first look already uses it.
        raw->setNetworkType([this] { return networkType; });
        root = stack.load(raw);
        return *raw;
    }

    // The list reaches the screen through the main queue. Without draining it, the checks that
    // follow would still see the previous rows.
    void publish(const MessageDtoList& list) {
        conversations->publish(list);
        testsupport::drainMainQueue();
    }
    // Gives the ids of the rows on show, which differ from the last published list while a swipe
    // holds that list back. It reads root, so build() has to come first.
    QStringList shownIds() const {
        QStringList out;
        for (const auto& d : root->shownSessions()) out << d->gId;
        return out;
    }
    QString topClass() const { return ViewControllerFactory::screenClassOf(nav->topViewController()); }

    testsupport::ScopedDataDir dataDir;
    // Time stands still until a test calls advance(), and the window and the stack's timers share
    // this one clock. Delays can therefore be tested to the millisecond without waiting.
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    UIWindow window{clock};
    testsupport::ScreenStack stack;
    // One log for the fakes, so the order of their calls shows.
    std::shared_ptr<testsupport::CallLog>& log = stack.log;
    std::shared_ptr<testsupport::FakeConversationsService>& conversations = stack.conversations;
    std::shared_ptr<testsupport::FakeContactsService>& contacts = stack.contacts;
    std::shared_ptr<testsupport::FakeGroupsService>& groups = stack.groups;
    // Of the values used in these tests, only "no network" brings up the banner.
    QString networkType = QStringLiteral("wifi");
    std::unique_ptr<NavigationController>& nav = stack.nav;
    // Null until build() has run.
    MessageViewController* root = nullptr;
};

// The title follows the link state only between appearing and disappearing, and each appearance
// reads the current state again.
TEST_F(MessagesTabTest, FollowsListAndLinkStateWhileVisible) {
    auto& s = build();
    EXPECT_EQ(s.title(), QStringLiteral("消息(连接中)"));
    EXPECT_TRUE(s.empty());

    s.viewDidAppear();
    // This value is not drained separately; the drain inside publish() on the next line delivers
    // it together with the list.
    conversations->link.putNext(IMNetworkContext(IMNetworkContext::kSignedIn));
    publish({conversation("a", "Alice", 2), nullptr, conversation("b", "Bob", 0)});
    EXPECT_EQ(s.title(), QStringLiteral("消息"));
    ASSERT_EQ(s.conversations()->count(), 2);  // a null entry is skipped
    EXPECT_EQ(s.conversations()->rowAt(0).badgeText, QStringLiteral("2"));

    // Hidden: the title keeps its text until the next appearance.
    s.viewDidDisappear();
    conversations->link.putNext(IMNetworkContext(IMNetworkContext::kClosed));
    testsupport::drainMainQueue();
    EXPECT_EQ(s.title(), QStringLiteral("消息"));
    // The link closed while the screen was hidden, so the title can only be corrected by this
    // appearance reading the state itself.
    s.viewDidAppear();
    EXPECT_EQ(s.title(), QStringLiteral("消息(连接中)"));
}

TEST_F(MessagesTabTest, TitleFollowsTheTransportCoreOnlyWhileVisible) {
    // The transport core is one shared instance for the whole process, so its state is reset
    // before this test and again after it.
    ClientCoreSDK::resetTransportForTests();
    ClientCoreSDK& core = ClientCoreSDK::sharedInstance();
    core.setConnectedToServer(false);
    auto& s = build(&core);

    s.viewDidAppear();
    EXPECT_EQ(s.title(), QStringLiteral("消息(连接中)"));
    core.setConnectedToServer(true);
    EXPECT_EQ(s.title(), QStringLiteral("消息"));

    s.viewDidDisappear();
    core.setConnectedToServer(false);
    EXPECT_EQ(s.title(), QStringLiteral("消息"));
    s.viewDidAppear();
    s.viewDidAppear();  // observing starts once
    EXPECT_EQ(s.title(), QStringLiteral("消息(连接中)"));

    // The device's network while visible refreshes the banner.
    networkType = QStringLiteral("no network");
    // Going through true first makes the following false a real change, whatever value the core
    // started with.
    core.setLocalDeviceNetworkOk(true);
    core.setLocalDeviceNetworkOk(false);
    EXPECT_TRUE(s.netbadVisible());
    // The screen watches the core, so it is destroyed before the core is reset.
    nav.reset();
    ClientCoreSDK::resetTransportForTests();
}

// The banner is 41 high when shown and 0 when not, so it takes no space while there is a network.
TEST_F(MessagesTabTest, BannerShowsExactlyWithoutNetwork) {
    auto& s = build();
    EXPECT_FALSE(s.netbadVisible());
    EXPECT_EQ(s.netbadHeight(), 0);

    networkType = QStringLiteral("no network");
    // Changing the fixture's string tells nobody; the screen looks at the network type again when
    // it is about to appear.
    s.viewWillAppear();
    EXPECT_TRUE(s.netbadVisible());
    EXPECT_EQ(s.netbadHeight(), 41);
    EXPECT_EQ(s.netbadHint(), QStringLiteral("无法连接到服务器，请检查您的网络配置."));

    // Every value of the link-state signal refreshes it, visible or not.
    networkType = QStringLiteral("4g");
    conversations->link.putNext(IMNetworkContext(IMNetworkContext::kClosed));
    testsupport::drainMainQueue();
    EXPECT_FALSE(s.netbadVisible());
    EXPECT_EQ(s.netbadHeight(), 0);

    networkType = QString();  // unknown is not "no network"
    conversations->link.putNext(IMNetworkContext(IMNetworkContext::kClosed));
    testsupport::drainMainQueue();
    EXPECT_FALSE(s.netbadVisible());
}

TEST_F(MessagesTabTest, WillAppearAsksForAFreshListAndCounts) {
    auto& s = build();
    // Replaces the function given by build() with one that also writes to the log, which makes the
    // banner's refresh show up in order between the service calls.
    s.setNetworkType([this] {
        log->record("networkType");
        return networkType;
    });
    // Drops the calls recorded while the screen was being built, leaving only those of
    // viewWillAppear.
    log->clear();
    s.viewWillAppear();
    // The list, then the banner, then the counts.
    EXPECT_EQ(log->ops(), (QStringList{"loadSessions", "networkType", "loadUnReadCount"}));
}

// Replacing rows under an open swipe would leave the actions on a different conversation, so a new
// list waits until the swipe has ended or two seconds have passed.
TEST_F(MessagesTabTest, AListPublishedWhileASwipeIsOpenShowsTwoSecondsLater) {
    auto& s = build();
    publish({conversation("a", "A", 0)});
    EXPECT_EQ(shownIds(), QStringList{"a"});  // at rest: at once

    // Asking for the actions of a row is what counts as opening a swipe; isFirst() reports that
    // state from here on.
    EXPECT_FALSE(s.swipeActions(0).isEmpty());
    EXPECT_TRUE(s.isFirst());
    publish({conversation("b", "B", 0), conversation("a", "A", 0)});
    // A second list arrives while the first still waits, and it takes the first one's place: the
    // rows go straight from "a" to "c", "b", "a".
    publish({conversation("c", "C", 0), conversation("b", "B", 0), conversation("a", "A", 0)});
    EXPECT_EQ(shownIds(), QStringList{"a"});
    // 1999 + 1 milliseconds bracket the delay: nothing may change one millisecond early, and the
    // list must be there at 2000.
    clock->advance(1999);
    EXPECT_EQ(shownIds(), QStringList{"a"});
    clock->advance(1);
    EXPECT_EQ(shownIds(), (QStringList{"c", "b", "a"}));  // the latest list, once
    EXPECT_FALSE(s.isFirst());
    EXPECT_EQ(s.conversations()->count(), 3);

    // An action while a newer list waits acts on the row as shown, not on the waiting list's row.
    s.swipeActions(0);
    publish({conversation("d", "D", 0), conversation("c", "C", 0)});
    EXPECT_EQ(shownIds(), (QStringList{"c", "b", "a"}));
    // Row 1 on show is "b", while row 1 of the waiting list is "c". Taking the record from the
    // waiting list would delete the wrong conversation.
    s.performSwipeAction(1, MessageViewController::SwipeDelete);
    EXPECT_EQ(log->callsOf("deleteMessageDto").at(0).value("gId"), QStringLiteral("b"));
    EXPECT_EQ(log->callsOf("deleteConversation").at(0).value("gId"), QStringLiteral("b"));
    // The action does not throw the waiting list away; it still shows when its two seconds are
    // over.
    clock->advance(2000);
    EXPECT_EQ(shownIds(), (QStringList{"d", "c"}));

    // Scrolling closes the swipe: the next list shows at once.
    s.swipeActions(0);
    s.tableDidScroll();
    publish({conversation("a", "A", 0)});
    EXPECT_EQ(shownIds(), QStringList{"a"});
}

TEST_F(MessagesTabTest, EmptyListShowsTheHint) {
    auto& s = build();
    int changes = 0;
    QObject::connect(&s, &MessageViewController::emptyChanged, [&] { ++changes; });
    publish({conversation("a", "A", 0)});
    EXPECT_FALSE(s.empty());
    publish({});
    EXPECT_TRUE(s.empty());
    // The screen starts out empty, so the first list and the empty one after it make one change
    // each.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(s.emptyHint(), QStringLiteral("没有新消息"));

    // While a swipe is open the hint follows the list at once; only the rows wait.
    publish({conversation("a", "A", 0)});
    s.swipeActions(0);
    publish({});
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(shownIds(), QStringList{"a"});
    clock->advance(2000);
    EXPECT_TRUE(shownIds().isEmpty());
    EXPECT_TRUE(s.empty());
    s.swipeActions(0);
    publish({conversation("b", "B", 0)});
    EXPECT_FALSE(s.empty());
}

// Checks the actions as the view receives them, as maps with a title, a kind and a tint. The kind
// is a fixed number for each action and not its position: the read chat in row 1 lacks
// mark-as-read and offers 0, 2 and 3.
TEST_F(MessagesTabTest, SwipeActionsFollowTypeUnreadAndMuteState) {
    groups->muted = {QStringLiteral("g1")};
    auto& s = build();
    auto group = conversation("g1", "G", 3, 2);
    auto pinnedChat = chat("2002", 0);
    pinnedChat->isTop = true;
    publish({group, pinnedChat, conversation("", "requests", 4, 3), conversation("h", "help", 0, 7)});

    struct Case {
        int row;
        QStringList titles;
        QList<int> kinds;
    } cases[] = {
        {0, {"删除", "设为已读", "取消静默", "置顶"}, {0, 1, 2, 3}},
        {1, {"删除", "消息静默", "取消置顶"}, {0, 2, 3}},
        {2, {"删除"}, {0}},
        {3, {"删除"}, {0}},
    };
    for (const Case& c : cases) {
        const QVariantList actions = s.swipeActions(c.row);
        QStringList titles;
        QList<int> kinds;
        for (const QVariant& a : actions) {
            titles << a.toMap().value("title").toString();
            kinds << a.toMap().value("kind").toInt();
        }
        EXPECT_EQ(titles, c.titles) << c.row;
        EXPECT_EQ(kinds, c.kinds) << c.row;
    }
    EXPECT_EQ(s.swipeActions(0).at(0).toMap().value("tint"), QStringLiteral("swipeDelete"));
    EXPECT_EQ(s.swipeActions(0).at(1).toMap().value("tint"), QStringLiteral("swipeMarkRead"));
    // A row beyond the list gives no actions.
    EXPECT_TRUE(s.swipeActions(9).isEmpty());

    // An action the row does not offer does nothing.
    log->clear();
    // performSwipeAction checks the row's own offer first. Row 2 is a type 3 entry with delete
    // only, row 1 has nothing unread, and row 9 does not exist, so none of the three calls may
    // reach a service.
    s.performSwipeAction(2, MessageViewController::SwipePin);
    s.performSwipeAction(1, MessageViewController::SwipeMarkRead);
    s.performSwipeAction(9, MessageViewController::SwipeDelete);
    EXPECT_TRUE(log->isEmpty());
}

// The action asks for the opposite of the current state: g1 is not pinned and gets true, chat 2002
// is pinned and gets false. Each pin makes both a server request and a local change.
TEST_F(MessagesTabTest, PinSendsItsBodyAndTogglesLocally) {
    auto& s = build();
    auto pinned = chat("2002", 0);
    pinned->isTop = true;
    publish({conversation("g1", "G", 0, 2), pinned});
    s.swipeActions(0);
    s.performSwipeAction(0, MessageViewController::SwipePin);
    // Carrying out an action ends the open swipe. The next call shows that an action also works
    // without a swipe opened first.
    EXPECT_FALSE(s.isFirst());
    s.performSwipeAction(1, MessageViewController::SwipePin);

    const auto pins = log->callsOf("setMsgPin");
    ASSERT_EQ(pins.size(), 2);
    // The whole recorded map is compared, so a field added to or missing from the request fails as
    // well.
    EXPECT_EQ(pins[0], (QVariantMap{{"op", "setMsgPin"}, {"gId", "g1"}, {"type", 2}, {"pin", true}}));
    EXPECT_FALSE(pins[1].value("pin").toBool());
    const auto tops = log->callsOf("setAlwaysTop");
    ASSERT_EQ(tops.size(), 2);
    EXPECT_TRUE(tops[0].value("pin").toBool());
    EXPECT_FALSE(tops[1].value("pin").toBool());
}

TEST_F(MessagesTabTest, MarkReadSendsAReceiptOnlyForOneToOneChats) {
    auto& s = build();
    publish({chat("2002", 3, 42), conversation("g1", "G", 5, 2)});

    s.swipeActions(0);
    s.performSwipeAction(0, MessageViewController::SwipeMarkRead);
    EXPECT_FALSE(s.isFirst());
    // The receipt goes out first, then the server's unread count is cleared, then the local mark
    // is set.
    EXPECT_EQ(log->ops(), (QStringList{"sendDidReadMsg", "clearUnreadMsg", "markReadOrUnread"}));
    const QVariantMap receipt = log->callsOf("sendDidReadMsg").at(0);
    EXPECT_EQ(receipt.value("gid"), QStringLiteral("1001_2002"));
    EXPECT_EQ(receipt.value("tid"), QStringLiteral("2002"));
    // The receipt carries the seq of the published conversation, here 42 and not the helper's
    // default of 7.
    EXPECT_EQ(receipt.value("seq").toLongLong(), 42);
    EXPECT_EQ(receipt.value("chatType").toULongLong(), 0u);
    EXPECT_EQ(log->callsOf("clearUnreadMsg").at(0), (QVariantMap{{"op", "clearUnreadMsg"}, {"gId", "1001_2002"}, {"type", 0}}));
    EXPECT_TRUE(log->callsOf("markReadOrUnread").at(0).value("hasRead").toBool());

    log->clear();
    s.performSwipeAction(1, MessageViewController::SwipeMarkRead);
    // A type 2 conversation takes the same path without the receipt, although it has five unread
    // messages.
    EXPECT_EQ(log->ops(), (QStringList{"clearUnreadMsg", "markReadOrUnread"}));

    // Without unread messages (the direct call): only the local mark, as unread.
    log->clear();
    s.markRead(chat("2003", 0), 0);
    EXPECT_EQ(log->ops(), QStringList{"markReadOrUnread"});
    EXPECT_FALSE(log->callsOf("markReadOrUnread").at(0).value("hasRead").toBool());
}

// The local mute state changes only when the request has completed, and it does so whether the
// request succeeded or not. The test ends one request each way.
TEST_F(MessagesTabTest, MuteChangesLocallyOnceTheRequestCompletesEvenOnFailure) {
    groups->muted = {QStringLiteral("g2")};
    auto& s = build();
    publish({conversation("g1", "G1", 0, 2), conversation("g2", "G2", 0, 2)});

    s.swipeActions(0);
    s.performSwipeAction(0, MessageViewController::SwipeMute);
    ASSERT_EQ(log->callsOf("submitMuteInfo").size(), 1);
    const QVariantMap req = log->callsOf("submitMuteInfo").at(0);
    EXPECT_EQ(req.value("gId"), QStringLiteral("g1"));
    EXPECT_EQ(req.value("type").toInt(), 2);
    EXPECT_TRUE(req.value("mute").toBool());
    EXPECT_TRUE(log->callsOf("updateGroupUnnotify").isEmpty());  // not before completion
    // Lets the fake finish the waiting request as failed; the local change must follow all the
    // same.
    groups->muteComplete(false);
    const QVariantMap local = log->callsOf("updateGroupUnnotify").at(0);
    EXPECT_TRUE(local.value("mute").toBool());
    EXPECT_EQ(local.value("gid"), QStringLiteral("g1"));
    // The unread counts are asked for again after the local change, so this call has to be the
    // last one in the log.
    EXPECT_EQ(log->ops().last(), QStringLiteral("loadUnReadCount"));

    s.performSwipeAction(1, MessageViewController::SwipeMute);
    // g2 was muted from the start, so its request asks for the mute to be lifted. The index is 1
    // because the log still holds the request for g1.
    EXPECT_FALSE(log->callsOf("submitMuteInfo").at(1).value("mute").toBool());
    groups->muteComplete(true);
    EXPECT_FALSE(log->callsOf("updateGroupUnnotify").at(1).value("mute").toBool());
}

// Types 6 and 7 cannot be deleted. Trying to do so on the type 7 entry shows a toast, and the
// swipe closes as it does after a real delete.
TEST_F(MessagesTabTest, DeleteRefusesSystemEntriesAndSkipsTheServerWithoutAnId) {
    auto& s = build();
    publish({conversation("h", "help", 0, 7), conversation("", "requests", 1, 3), chat("2002", 1),
             conversation("guide", "guide", 0, 6)});

    s.swipeActions(0);
    s.performSwipeAction(0, MessageViewController::SwipeDelete);
    EXPECT_FALSE(s.isFirst());
    EXPECT_TRUE(log->callsOf("deleteMessageDto").isEmpty());
    EXPECT_EQ(window.toast()->texts(), QStringList{"这是系统消息，无法删除！"});
    s.performSwipeAction(3, MessageViewController::SwipeDelete);
    EXPECT_TRUE(log->callsOf("deleteMessageDto").isEmpty());

    // This entry has an empty gId, so there is nothing to name to the server and only the local
    // record is deleted.
    s.performSwipeAction(1, MessageViewController::SwipeDelete);
    EXPECT_EQ(log->ops(), QStringList{"deleteMessageDto"});  // no server call
    // The fake records a delete but publishes no shorter list, so the rows keep their places and
    // row 2 is still chat 2002.
    s.performSwipeAction(2, MessageViewController::SwipeDelete);
    EXPECT_EQ(log->callsOf("deleteConversation").at(0), (QVariantMap{{"op", "deleteConversation"}, {"gId", "1001_2002"}, {"type", 0}}));
}

TEST_F(MessagesTabTest, MarkEverythingReadSendsOneRequestAndReceiptsForUnreadChats) {
    auto& s = build();
    // Only two of these four get a receipt: 2003 has nothing unread and g1 is a group, which
    // leaves 2002 and 2004.
    publish({chat("2002", 2, 11), chat("2003", 0, 12), conversation("g1", "G", 4, 2), chat("2004", 150, 13)});
    s.doAddFriends();
    EXPECT_TRUE(s.menuOpen());
    log->clear();
    // Menu positions count from 1, so 4 is the last of the four entries, the one that marks
    // everything as read.
    s.chooseMenuItem(4);
    EXPECT_FALSE(s.menuOpen());
    // One request and one local change cover all conversations, and the receipts follow in the
    // order of the list.
    EXPECT_EQ(log->ops(), (QStringList{"clearUnreadMsg", "clearUnreadMessages", "sendDidReadMsg", "sendDidReadMsg"}));
    EXPECT_TRUE(log->callsOf("clearUnreadMsg").at(0).value("gId").toString().isEmpty());  // every conversation
    const auto receipts = log->callsOf("sendDidReadMsg");
    EXPECT_EQ(receipts[0].value("tid"), QStringLiteral("2002"));
    EXPECT_EQ(receipts[0].value("seq").toLongLong(), 11);
    EXPECT_EQ(receipts[1].value("tid"), QStringLiteral("2004"));
}

// Each menu entry closes the menu and pushes its screen with animation; the search opens without
// it.
TEST_F(MessagesTabTest, MenuEntriesAndSearchOpenTheirScreens) {
    testsupport::RouteRecorder<Routes::FindFriend, Routes::GroupSelectMember, Routes::ScanQRCode,
                               Routes::SearchChatRecord>
        screens;
    auto& s = build();
    QStringList titles;
    for (const QVariant& item : s.menuItems()) titles << item.toMap().value("title").toString();
    EXPECT_EQ(titles, (QStringList{"添加好友", "创建群聊", "扫一扫", "一键已读"}));

    const struct {
        int position;
        const char* screen;
    } cases[] = {{1, "FindPalController"}, {2, "QunSelectMemberViewController"}, {3, "ScanQRCodeViewController"}};
    for (const auto& c : cases) {
        s.doAddFriends();
        s.chooseMenuItem(c.position);
        EXPECT_FALSE(s.menuOpen());
        EXPECT_EQ(topClass(), QString::fromLatin1(c.screen));
        EXPECT_TRUE(nav->lastAnimated());
        // Back to the root without animation, so that the next case again starts from the messages
        // screen.
        nav->popToRootViewControllerAnimated(false);
    }
    ASSERT_EQ(screens.count<Routes::GroupSelectMember>(), 1u);
    // The member selection is opened without a group id, since the entry creates a new group and
    // does not add to an existing one.
    EXPECT_TRUE(screens.last<Routes::GroupSelectMember>().gid.isEmpty());

    s.searchAction();
    EXPECT_EQ(topClass(), QStringLiteral("SearchChatRecordVC"));
    EXPECT_FALSE(nav->lastAnimated());

    // The menu closes when the screen disappears.
    s.doAddFriends();
    s.viewDidDisappear();
    EXPECT_FALSE(s.menuOpen());
}

// The type of a conversation decides what a tap does: types 0, 2, 3 and 7 push a screen, type 8
// shows an alert, type 6 shows the guide, and type 4 ends in a toast saying it is not supported.
TEST_F(MessagesTabTest, TappedRowsOpenByType) {
    testsupport::RouteRecorder<Routes::Chat, Routes::GroupChat, Routes::Verifications, Routes::Web> screens;
    auto friendRecord = std::make_shared<RosterElementEntity>();
    friendRecord->user_uid = QStringLiteral("2002");
    friendRecord->nickname = QStringLiteral("From roster");
    contacts->roster.insert(QStringLiteral("2002"), friendRecord);
    auto& s = build();
    auto notice = conversation("n", "Accepted", 0, 8);
    notice->msg = QStringLiteral("you are friends now");
    publish({chat("2002", 0), chat("2003", 0), conversation("g1", "Group one", 0, 2), conversation("", "req", 1, 3),
             conversation("h", "help", 0, 7), notice, conversation("guide", "guide", 0, 6),
             conversation("x", "other", 0, 4)});

    s.selectRow(0);
    EXPECT_EQ(topClass(), QStringLiteral("TalkViewController"));
    ASSERT_EQ(screens.count<Routes::Chat>(), 1u);
    auto user = screens.last<Routes::Chat>().ree;
    // Compares pointers, so the chat must receive the roster's own record and not a copy filled
    // from the conversation, whose name would be "user 2002".
    EXPECT_EQ(user, friendRecord);
    nav->popToRootViewControllerAnimated(false);

    // Not in the roster: a record made from the conversation.
    s.selectRow(1);
    ASSERT_EQ(screens.count<Routes::Chat>(), 2u);
    user = screens.last<Routes::Chat>().ree;
    ASSERT_TRUE(user);
    // The record is filled from the conversation: its tid becomes the user id, its name the
    // nickname, and the gId is carried over.
    EXPECT_EQ(user->user_uid, QStringLiteral("2003"));
    EXPECT_EQ(user->gId, QStringLiteral("1001_2003"));
    EXPECT_EQ(user->nickname, QStringLiteral("user 2003"));
    nav->popToRootViewControllerAnimated(false);

    s.selectRow(2);
    EXPECT_EQ(topClass(), QStringLiteral("GroupTalkController"));
    ASSERT_EQ(screens.count<Routes::GroupChat>(), 1u);
    EXPECT_EQ(screens.last<Routes::GroupChat>().gid, QStringLiteral("g1"));
    EXPECT_EQ(screens.last<Routes::GroupChat>().gname, QStringLiteral("Group one"));
    nav->popToRootViewControllerAnimated(false);

    s.selectRow(3);
    EXPECT_EQ(topClass(), QStringLiteral("FicatiViController"));
    nav->popToRootViewControllerAnimated(false);

    s.selectRow(4);
    EXPECT_EQ(topClass(), QStringLiteral("MX_WebViewController"));
    ASSERT_EQ(screens.count<Routes::Web>(), 1u);
    // The help page has one address for Chinese and another for English; the title comes in the
    // matching language.
    EXPECT_EQ(screens.last<Routes::Web>().webUrl, QStringLiteral("http://rest.example/clause/qna_cn.html"));
    EXPECT_EQ(nav->topViewController()->title(), QStringLiteral("常见问题"));
    nav->popToRootViewControllerAnimated(false);

    // The language changes while the screen stays as it is. The next tap must use the new one, so
    // it has to be read at the time of the tap.
    MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("en-US")});
    s.selectRow(4);
    ASSERT_EQ(screens.count<Routes::Web>(), 2u);
    EXPECT_EQ(screens.last<Routes::Web>().webUrl, QStringLiteral("http://rest.example/clause/qna.html"));
    EXPECT_EQ(nav->topViewController()->title(), QStringLiteral("FAQ"));
    nav->popToRootViewControllerAnimated(false);
    // Puts the device back to Chinese, so that the English page opened next can only come from the
    // language chosen in the app.
    MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});

    // The language chosen in the app wins over the device's.
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    s.selectRow(4);
    ASSERT_EQ(screens.count<Routes::Web>(), 3u);
    EXPECT_EQ(screens.last<Routes::Web>().webUrl, QStringLiteral("http://rest.example/clause/qna.html"));
    nav->popToRootViewControllerAnimated(false);
    // Removes the choice made in the app, which would otherwise go on overriding the device's
    // language.
    MLXLanguageManager::resetSystemLanguage();

    s.selectRow(5);
    // A type 8 entry pushes nothing: its name becomes the alert's title and its message the text.
    ASSERT_EQ(window.alerts()->count(), 1);
    auto* alert = window.alerts()->top();
    EXPECT_EQ(alert->property("title").toString(), QStringLiteral("Accepted"));
    EXPECT_EQ(alert->property("message").toString(), QStringLiteral("you are friends now"));

    s.selectRow(6);
    EXPECT_TRUE(window.toast()->guideVisible());

    s.selectRow(7);
    EXPECT_EQ(window.toast()->texts().last(), QStringLiteral("此\"消息\"类型尚未实现！"));
    // Still at the root, so none of the last three taps has pushed a screen.
    EXPECT_EQ(nav->depth(), 1);
    s.selectRow(99);  // out of range: nothing
    EXPECT_EQ(nav->depth(), 1);
}

// When another device signs in, the screen shows the text of the notification and signs out after
// one second. The wait exists only for the text, so an empty one signs out straight away.
TEST_F(MessagesTabTest, TakeOverShowsTheTextForOneSecondThenSignsOut) {
    auto& s = build();
    (void)s;
    log->clear();
    NotificationCenter::defaultCenter().post(NotificationCenter::OTHERDEVICELOGINOUT, QStringLiteral("signed in elsewhere"));
    EXPECT_EQ(window.toast()->texts(), QStringList{"signed in elsewhere"});
    EXPECT_TRUE(log->isEmpty());
    // 999 + 1 milliseconds bracket the second: no service call may be made before it is over.
    clock->advance(999);
    EXPECT_TRUE(log->isEmpty());
    clock->advance(1);
    EXPECT_EQ(log->ops(), QStringList{"logoutnext"});

    // An empty text signs out at once, showing nothing.
    log->clear();
    NotificationCenter::defaultCenter().post(NotificationCenter::OTHERDEVICELOGINOUT, QString());
    EXPECT_EQ(log->ops(), QStringList{"logoutnext"});
    EXPECT_EQ(window.toast()->count(), 0);

    // Gone: no longer observed.
    nav.reset();
    log->clear();
    NotificationCenter::defaultCenter().post(NotificationCenter::OTHERDEVICELOGINOUT, QString());
    EXPECT_TRUE(log->isEmpty());
}

// Covers a take-over that was stored before the screen existed, so there is no notification to
// react to and no text to show.
TEST_F(MessagesTabTest, RecordedTakeOverSignsOutAtOnceWithoutText) {
    // Has to be set before build(), because the screen looks at the flag while it is being built.
    UserDefaults::setValue(QStringLiteral("OTHERLOGINSTATUS"), true);
    build();
    EXPECT_FALSE(log->ops().contains("logoutnext"));  // not while the screen is being built
    // The sign-out is put on the main queue and runs only now, once the screen is in place on its
    // stack. It must happen a single time.
    testsupport::drainMainQueue();
    EXPECT_EQ(log->ops().count("logoutnext"), 1);
    EXPECT_EQ(window.toast()->count(), 0);
    UserDefaults::remove(QStringLiteral("OTHERLOGINSTATUS"));
}

// The group's picture itself is dropped and fetched again by the avatar provider
// (test_conversation_rows_live.cpp); the account's own copy goes too.
TEST_F(MessagesTabTest, GroupAvatarResetDropsTheAccountsCopy) {
    build();
    publish({conversation("g1", "G", 0, 2)});
    // The notification carries the group's id, and the screen must hand the same id on to the
    // groups service.
    NotificationCenterFactory::resetGroupAvatarCache_POST(QStringLiteral("g1"));
    EXPECT_EQ(log->callsOf("clearGroupAvatarCache").at(0).value("gid"), QStringLiteral("g1"));
}

// The title drawn on a swipe action's button.
QString actionTitle(QQuickItem* action) {
    // Searches all descendants and takes the first one with a text that is not empty. Items
    // without a text property read as empty and are passed over; if none has a text, the result is
    // an empty string.
    for (QQuickItem* item : action->findChildren<QQuickItem*>())
        if (!item->property("text").toString().isEmpty()) return item->property("text").toString();
    return QString();
}

// Loads the whole navigation view at the largest font, where a second line would be most likely to
// run out of its row, and measures each preview against the row that holds it.
TEST_F(MessagesTabTest, LongMultiLinePreviewsShowOneElidedLineInsideTheirRowAtTheLargestFont) {
    CustomFontSizeTool::setFontSizeCoefficient(CustomFontSizeTool::kMaxLevel);
    auto& s = build();
    (void)s;
    // Changes the text on the shared record itself and hands the same record back, so it can be
    // used inside the list below.
    auto withText = [](MessageDtoPtr d, const QString& text) {
        d->msg = text;
        return d;
    };
    const QString longLine = QStringLiteral("Tomorrow we meet at the north gate at eight; bring water, lunch and a rain jacket, "
                                            "the trail is long and the weather may turn in the afternoon");
    // Four kinds of text: short lines, a line too long for the row with another after it, the same
    // with a Windows line break in a group, and one that begins with a Unicode line separator.
    publish({withText(chat("2002", 3), QStringLiteral("第一行：明天早上八点北门集合\n第二行：带好水和午餐\n第三行：下午可能下雨")),
             withText(chat("2003", 0), longLine + QStringLiteral("\nand a second line")),
             withText(conversation("g1", "周末徒步 Weekend Hiking", 12, 2),
                      QStringLiteral("Demo Two：") + longLine + QStringLiteral("\r\n") + longLine),
             withText(chat("2004", 1), QStringLiteral("\u2028一段以换行开头的消息"))});
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        SCOPED_TRACE(language.toStdString());
        MLXLanguage::setSystemPreferredLanguagesForTesting(
            {language == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("zh-Hans-CN")});
        // Each language gets its own harness, so the items are created after the language was set
        // and none are left from the round before.
        testsupport::QmlHarness harness;
        shell::setupEngine(harness.engine());
        // Tells the navigation controller that it is on screen, which lets its top screen receive
        // its appearance calls.
        nav->setShown(true);
        ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("NavigationView"), QStringLiteral("IMClient.Shell")),
                                 {{QStringLiteral("navigation"), QVariant::fromValue(nav.get())}}));
        harness.settle();
        const QList<QQuickItem*> previews = harness.findAll(QStringLiteral("rowMessage"));
        ASSERT_EQ(previews.size(), 4);
        for (QQuickItem* preview : previews) {
            SCOPED_TRACE(preview->property("text").toString().toStdString());
            EXPECT_EQ(preview->property("lineCount").toInt(), 1);
            EXPECT_FALSE(preview->property("text").toString().contains(QLatin1Char('\n')));
            // The row is the item that holds the title and the preview; the preview ends above its
            // separator (the row's last pixel line).
            QQuickItem* row = preview->parentItem()->parentItem();
            // Works out the preview's lower edge in the row's coordinates, since its own position
            // is relative to the line that contains it.
            const qreal bottom = preview->mapToItem(row, QPointF(0, preview->height())).y();
            EXPECT_LE(bottom, row->height() - 1);
            EXPECT_LE(preview->mapToItem(row, QPointF(preview->width(), 0)).x(), row->width());
        }
        QStringList shown;
        for (QQuickItem* preview : previews) shown << preview->property("text").toString();
        // The text after the leading separator must be what is shown; taking the empty first line
        // would leave this row blank.
        EXPECT_TRUE(shown.contains(QStringLiteral("一段以换行开头的消息"))) << shown.join(QLatin1Char('|')).toStdString();
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        EXPECT_TRUE(harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/messages-long-preview-%1.png").arg(language)));
    }
    // The font level is a setting for the whole process, so it goes back to standard for the tests
    // that follow.
    CustomFontSizeTool::setFontSizeCoefficient(CustomFontSizeTool::kStandardLevel);
}

// Goes through the real view with mouse events and checks that each gesture reaches the same
// screen methods the tests above call directly.
TEST_F(MessagesTabTest, ViewDrivesTheMenuRowsAndBanner) {
    networkType = QStringLiteral("no network");
    auto& s = build();
    publish({chat("2002", 2), conversation("g1", "G", 0, 2)});

    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    // In its navigation view, as in the application: the bar carries the screen's buttons.
    nav->setShown(true);
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("NavigationView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("navigation"), QVariant::fromValue(nav.get())}}));
    harness.settle();
    EXPECT_TRUE(s.visible());  // the stack reported its appearance
    EXPECT_TRUE(harness.find("netbadHint")->isVisible());
    EXPECT_EQ(harness.find("netbadHint")->height(), 41);
    QStringList titles;
    for (QQuickItem* t : harness.findAll(QStringLiteral("rowTitle"))) titles << t->property("text").toString();
    EXPECT_EQ(titles, (QStringList{"user 2002", "G"}));

    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    EXPECT_TRUE(harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/messages_tab.png")));

    // A swipe to the left shows the row's actions; pin acts on that row.
    QQuickItem* firstTitle = nullptr;
    // Picks the title by its text, so the drag does not depend on the order in which the items are
    // found.
    for (QQuickItem* t : harness.findAll(QStringLiteral("rowTitle")))
        if (t->property("text") == QStringLiteral("user 2002")) firstTitle = t;
    dragItem(harness.window(), firstTitle, -250);
    harness.settle();
    EXPECT_TRUE(s.isFirst());
    QStringList actionTitles;
    // Goes through the kinds from 0 to 3, so the titles are collected in that order wherever the
    // buttons lie. Buttons that are not visible are left out.
    for (int kind = 0; kind < 4; ++kind)
        for (QQuickItem* a : harness.findAll(QStringLiteral("swipeAction%1").arg(kind)))
            if (a->isVisible()) actionTitles << actionTitle(a);
    EXPECT_EQ(actionTitles, (QStringList{"删除", "设为已读", "消息静默", "置顶"}));
    EXPECT_TRUE(harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/messages_tab_swipe.png")));
    log->clear();
    // The number in the button's name is the action's kind, and 3 is pin. The gId checked below
    // proves that it acted on the row that was dragged.
    ASSERT_TRUE(harness.click("swipeAction3"));
    EXPECT_EQ(log->ops(), (QStringList{"setMsgPin", "setAlwaysTop"}));
    EXPECT_EQ(log->callsOf("setMsgPin").at(0).value("gId"), QStringLiteral("1001_2002"));
    EXPECT_FALSE(s.isFirst());

    log->clear();
    ASSERT_TRUE(harness.click("addButton"));
    harness.settle();
    EXPECT_TRUE(s.menuOpen());
    // The names of the menu items count from 0 while chooseMenuItem counts from 1, so this is
    // position 4, marking everything as read.
    ASSERT_TRUE(harness.click("popupMenuItem3"));
    harness.settle();
    EXPECT_FALSE(s.menuOpen());
    EXPECT_EQ(log->ops().first(), QStringLiteral("clearUnreadMsg"));
    s.doAddFriends();
    harness.settle();
    EXPECT_TRUE(harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/messages_tab_menu.png")));
    ASSERT_TRUE(harness.click("popupMenuShade"));  // a tap outside closes it
    EXPECT_FALSE(s.menuOpen());

    // A click on a title goes through the row to its chat, which makes the stack two deep. It is
    // popped again because the empty list is checked on the messages screen.
    ASSERT_TRUE(harness.click("rowTitle"));
    harness.settle();
    EXPECT_EQ(nav->depth(), 2);
    nav->popToRootViewControllerAnimated(false);

    publish({});
    harness.settle();
    EXPECT_TRUE(harness.find(QStringLiteral("emptyHintBox"))->isVisible());
    EXPECT_EQ(harness.find(QStringLiteral("emptyStateText"))->property("text").toString(), QStringLiteral("没有新消息"));
    EXPECT_EQ(harness.find(QStringLiteral("emptyStateIcon"))->property("name").toString(), QStringLiteral("empty_chats"));
    // A warning from the QML engine at any point of this test, such as a failed binding, fails it
    // here.
    EXPECT_EQ(harness.warnings(), QStringList());
}

// The "+" menu grows with the font scale: a larger scale gives taller rows and larger texts, and
// the menu stays wide enough for them.
TEST_F(MessagesTabTest, ThePlusMenuFollowsTheFontScale) {
    auto& s = build();
    // The zeros are what menuAt returns when the view fails to load or an item is missing; the
    // size checks at the end then fail too.
    struct Shown {
        qreal rowHeight = 0, textSize = 0, menuWidth = 0, textRight = 0;
    };
    // Measures the open menu at one font level. The level is set before the view is loaded, so the
    // items are created with it, and a new harness is used for each level.
    const auto menuAt = [&](int level) {
        CustomFontSizeTool::setFontSizeCoefficient(level);
        testsupport::QmlHarness harness;
        shell::setupEngine(harness.engine());
        nav->setShown(true);
        Shown out;
        if (!harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("NavigationView"), QStringLiteral("IMClient.Shell")),
                          {{QStringLiteral("navigation"), QVariant::fromValue(nav.get())}}))
            return out;
        s.doAddFriends();
        harness.settle();
        QQuickItem* row = harness.find(QStringLiteral("popupMenuItem0"));
        // Each menu entry has a title item, so the search starts at the first row and not at the
        // whole window.
        QQuickItem* text = row ? row->findChild<QQuickItem*>(QStringLiteral("popupMenuTitle")) : nullptr;
        QQuickItem* menu = harness.find(QStringLiteral("popupMenu"));
        EXPECT_TRUE(row && text && menu);
        if (row && text && menu) {
            const QFont font = text->property("font").value<QFont>();
            // The last value is the right edge of the text in the menu's coordinates, so it can be
            // compared directly with the menu's width.
            out = {row->height(), UIFont::pixelSizeOf(font), menu->width(),
                   text->mapToItem(menu, QPointF(text->width(), 0)).x()};
            if (level == CustomFontSizeTool::kMaxLevel)
                harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/messages_tab_menu_large.png"));
        }
        EXPECT_EQ(harness.warnings(), QStringList());
        // The screen outlives this harness and is used again for the next level, so the menu must
        // not stay open between the two.
        s.closeMenu();
        return out;
    };
    const Shown standard = menuAt(CustomFontSizeTool::kStandardLevel);
    const Shown large = menuAt(CustomFontSizeTool::kMaxLevel);
    // Put back as soon as both measurements are done and before the checks, because the level
    // applies to the whole process.
    CustomFontSizeTool::setFontSizeCoefficient(CustomFontSizeTool::kStandardLevel);
    // Rows of 50 x scale, 150 x scale wide, the text 15 x scale (1.3 at the largest level).
    EXPECT_NEAR(standard.rowHeight, 50, 1e-4);
    // 50 x 1.3 = 65, and in the same way 19.5 for the text and 195 for the width. The comparison
    // allows a small difference because 1.3 has no exact binary form.
    EXPECT_NEAR(large.rowHeight, 65, 1e-4);
    EXPECT_NEAR(standard.textSize, 15, 1e-4);
    EXPECT_NEAR(large.textSize, 19.5, 1e-4);
    EXPECT_NEAR(standard.menuWidth, 150, 1e-4);
    EXPECT_NEAR(large.menuWidth, 195, 1e-4);
    // The texts stay inside the menu.
    EXPECT_LE(standard.textRight, standard.menuWidth);
    // Both the text and the menu grow with the scale, so this could fail at the largest level even
    // though the standard one fits.
    EXPECT_LE(large.textRight, large.menuWidth);
}

}  // namespace
