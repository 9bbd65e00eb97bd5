// The long-press menu of the one-to-one chat screen wired into the chat base: a long press on a
// bubble shows the entries for the message (own at 119 s and 121 s, the peer's, a red packet
// none), titled in the user's language; a chosen entry runs 0.4 s later on the screen's timers;
// recall reaches the conversation, copy the clipboard with its short toast, forward the forward
// route; the menu goes on scroll, on leaving and when the unread count drops from 1 to 0. Scroll
// receipts: each newly read message of the peer is told once and raises my read position only.
#include "ChatScreenFixture.h"
#include "TalkMenuFakes.h"

#include "chat/group/MessageMenu.h"
#include "engine/NotificationCenterFactory.h"
#include "storage/GroupEntity.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"

#include <QClipboard>
#include <QGuiApplication>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_talk_menu {

using namespace talktest;
using namespace chat::MenuItemType;

namespace {

class TalkMenu : public TalkMenuFixture {};

struct MenuCase {
    const char* name;
    quint64 msgType;
    bool mine;
    qint64 ageMs;
    QList<quint64> expected;
};

TEST_F(TalkMenu, ALongPressShowsTheEntriesOfTheMessage) {
    const MenuCase cases[] = {
        {"own text of 119 s", 5, true, 119000, {Copy, Forward, Recall, Reply}},
        {"own text of 121 s", 5, true, 121000, {Copy, Forward, Reply}},
        {"the peer's text", 5, false, 1000, {Copy, Forward, Reply}},
        {"own recent picture", 6, true, 1000, {Forward, AddSticker, Recall}},
        {"the peer's picture", 6, false, 1000, {Forward, AddSticker}},
        {"own recent file", 14, true, 1000, {Forward, Recall}},
        {"the peer's red packet", 7, false, 1000, {}},
        {"own red packet", 7, true, 1000, {}},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        open({menuMessage(QStringLiteral("m"), c.msgType, c.mine, now(), c.ageMs)});
        ASSERT_EQ(rowOf(QStringLiteral("m")), 0);
        longPress(QStringLiteral("m"));
        EXPECT_EQ(menuTypes(), c.expected);
        EXPECT_EQ(screen->isMenuVisible(), !c.expected.isEmpty());
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(screen->menuRow(), 0);
        }
        close();
    }
}

TEST_F(TalkMenu, TheEntriesAreTitledInTheUsersLanguage) {
    open({menuMessage(QStringLiteral("m"), 5, true, now())});
    longPress(QStringLiteral("m"));
    EXPECT_EQ(menuTitles(), (QStringList{QStringLiteral("复制"), QStringLiteral("转发"), QStringLiteral("撤回"),
                                         QStringLiteral("回复")}));
    close();
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    open({menuMessage(QStringLiteral("m"), 5, true, now())});
    longPress(QStringLiteral("m"));
    const QStringList titles = menuTitles();
    ASSERT_EQ(titles.size(), 4);
    EXPECT_NE(titles[0], QStringLiteral("复制"));
    EXPECT_FALSE(titles.contains(QString()));
}

TEST_F(TalkMenu, WithoutACounterpartRecordThereIsNoMenu) {
    open({menuMessage(QStringLiteral("m"), 5, true, now())});
    screen->setTempMsg(QVariant());
    longPress(QStringLiteral("m"));
    EXPECT_FALSE(screen->isMenuVisible());
}

TEST_F(TalkMenu, AChosenEntryRunsFourTenthsOfASecondLaterAndRecallReachesTheConversation) {
    open({menuMessage(QStringLiteral("m"), 5, true, now())});
    longPress(QStringLiteral("m"));
    calls->clear();
    choose(Recall);
    EXPECT_FALSE(screen->isMenuVisible());  // the menu closes at once
    clock->advance(399);
    EXPECT_EQ(calls->startingWith(QStringLiteral("withDraw:")), QStringList());
    clock->advance(1);
    EXPECT_EQ(calls->startingWith(QStringLiteral("withDraw:")), QStringList{QStringLiteral("withDraw:m")});
}

TEST_F(TalkMenu, CopyPutsTheTextWithItsTokensOnTheClipboardWithAShortToast) {
    auto m = menuMessage(QStringLiteral("m"), 5, false, now());
    m->txt = QStringLiteral("早上好[微笑]");  // not-ui-text: sample data
    open({m});
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    longPress(QStringLiteral("m"));
    choose(Copy);
    clock->advance(400);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("早上好[微笑]"));
    EXPECT_EQ(screen->screenToast(), QStringLiteral("复制成功"));
    clock->advance(999);
    EXPECT_EQ(screen->screenToast(), QStringLiteral("复制成功"));
    clock->advance(1);
    EXPECT_EQ(screen->screenToast(), QString());
}

TEST_F(TalkMenu, ForwardOpensTheForwardRouteWithTheMessage) {
    open({menuMessage(QStringLiteral("m"), 6, false, now())});
    longPress(QStringLiteral("m"));
    choose(Forward);
    clock->advance(400);
    testsupport::drainMainQueue();
    BaseViewController* top = stack.nav->topViewController();
    ASSERT_NE(top, screen);
    EXPECT_EQ(ViewControllerFactory::screenClassOf(top), QStringLiteral("ForwardViewController"));
}

TEST_F(TalkMenu, AddingAPictureAsStickerPostsItsAddressThenSyncsAndReloadsThePanel) {
    open({menuMessage(QStringLiteral("m"), 6, false, now())});
    int reloads = 0;
    QObject receiver;
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("reashEmoji"), &receiver,
                                                    [&](const QVariant&, const QVariantMap&) { ++reloads; });
    longPress(QStringLiteral("m"));
    choose(AddSticker);
    clock->advance(400);
    ASSERT_EQ(services->favourites.size(), 1u);
    EXPECT_EQ(services->favourites[0].first.value(QStringLiteral("favoriteUrl")).toString(),
              QStringLiteral("http://127.0.0.1:9/download/p.png"));
    EXPECT_EQ(services->favourites[0].first.value(QStringLiteral("userUid")).toString(), kMenuMe);
    services->favourites[0].second(true);
    EXPECT_EQ(calls->startingWith(QStringLiteral("syncEmoji")).size(), 1);
    clock->advance(999);
    EXPECT_EQ(reloads, 0);
    clock->advance(1);
    EXPECT_EQ(reloads, 1);
}

TEST_F(TalkMenu, TheMenuGoesOnScrollOnLeavingAndWhenTheLastUnreadIsSeen) {
    open({menuMessage(QStringLiteral("a"), 5, false, now()), menuMessage(QStringLiteral("b"), 5, true, now())});
    longPress(QStringLiteral("b"));
    ASSERT_TRUE(screen->isMenuVisible());
    screen->scrollViewDidScroll(0, 1);
    EXPECT_FALSE(screen->isMenuVisible());

    longPress(QStringLiteral("b"));
    screen->updateUnreadBtnStatus(2);
    screen->updateUnreadBtnStatus(0);  // from "2": nothing changes
    EXPECT_TRUE(screen->isMenuVisible());
    screen->updateUnreadBtnStatus(1);
    screen->updateUnreadBtnStatus(0);
    EXPECT_FALSE(screen->isMenuVisible());

    longPress(QStringLiteral("b"));
    screen->viewWillDisappear();
    EXPECT_FALSE(screen->isMenuVisible());
}

TEST_F(TalkMenu, AGroupRecordGivesTheManagersMenuWhoseMuteAndRemoveReachTheServer) {
    // The chat base as the group screen uses it: the group record in tempMsg, I administer it.
    open({menuMessage(QStringLiteral("m"), 5, false, now(), 600000)});
    auto group = std::make_shared<GroupEntity>();
    group->g_id = QStringLiteral("g7");
    group->g_owner_user_uid = QStringLiteral("10009");
    group->role = QStringLiteral("1");
    screen->setTempMsg(QVariant::fromValue(group));
    int avatarResets = 0;
    QObject receiver;
    NotificationCenterFactory::resetGroupAvatarCache_ADD(&receiver, [&](const QVariant& gid, const QVariantMap&) {
        if (gid.toString() == u"g7") ++avatarResets;
    });
    longPress(QStringLiteral("m"));
    EXPECT_EQ(menuTypes(), (QList<quint64>{Copy, Forward, Reply, Recall, Mute, Remove}));
    choose(Mute);
    clock->advance(400);
    EXPECT_EQ(calls->startingWith(QStringLiteral("groupBanned:")),
              QStringList{QStringLiteral(R"(groupBanned:{"bannedGroupId":"g7","bannedTime":"21600","bannedType":1,"bannedUserId":"10002","userId":"10001"})")});
    EXPECT_EQ(screen->screenToast(), QStringLiteral("禁言成功"));
    longPress(QStringLiteral("m"));
    choose(Remove);
    clock->advance(400);
    EXPECT_EQ(calls->startingWith(QStringLiteral("removeMembers:")), QStringList{QStringLiteral("removeMembers:g7:10002")});
    EXPECT_EQ(avatarResets, 1);
    NotificationCenterFactory::resetGroupAvatarCache_REMOVE(&receiver);
}

// ---- scroll receipts, on the chat base over the conversation fake ----

class ScrollReceipts : public testsupport::ChatScreenFixture {};

TEST_F(ScrollReceipts, EachNewlyReadMessageOfThePeerIsToldOnceAndRaisesOnlyMyPosition) {
    source->store = testsupport::conversation(9);  // m3, m6, m9 are mine
    source->peerSeq.insert(testsupport::kGid, 4);
    appear();
    // Back to a read position of 2, as if the list had been opened above the newest messages.
    source->ownSeq.insert(testsupport::kGid, 2);
    source->log.clear();
    screen()->scrollViewDidScroll(0, 5);
    EXPECT_EQ(source->log, (QStringList{QStringLiteral("receipt:10001_10002:10001:10002:4:0"),
                                        QStringLiteral("receipt:10001_10002:10001:10002:5:0")}));
    EXPECT_EQ(source->ownSeq.value(testsupport::kGid), 5);
    source->log.clear();
    screen()->scrollViewDidScroll(0, 5);  // back over them: nothing
    screen()->scrollViewDidScroll(6, 8);
    EXPECT_EQ(source->log, (QStringList{QStringLiteral("receipt:10001_10002:10001:10002:7:0"),
                                        QStringLiteral("receipt:10001_10002:10001:10002:8:0")}));
    EXPECT_EQ(source->peerSeq.value(testsupport::kGid), 4);  // the peer's mark is never touched
}

TEST_F(ScrollReceipts, GroupMessagesAreNeverAcknowledged) {
    source->store = testsupport::conversation(6, 2);
    appear();
    source->log.clear();
    screen()->scrollViewDidScroll(0, 5);
    EXPECT_EQ(source->count(QStringLiteral("receipt:")), 0);
    EXPECT_EQ(source->ownSeq.value(QStringLiteral("g1")), 0);
}

// The unread button follows how many messages come after the furthest one seen.
class CountingSource : public testsupport::FakeChatDialogSource {
public:
    qint64 following = 0;
    QStringList seen;
    qint64 updateLastReadMessage(const ChatMessagePtr& m) override {
        seen.append(m->fp);
        return following;
    }
};

TEST_F(ScrollReceipts, RowsInViewAreSeenAndTheUnreadButtonShowsWhatFollows) {
    auto counting = std::make_shared<CountingSource>();
    source = counting;
    source->store = testsupport::conversation(5);
    appear();
    counting->following = 3;
    screen()->rowsInView(1, 2);
    EXPECT_EQ(counting->seen, (QStringList{QStringLiteral("m2"), QStringLiteral("m3")}));
    EXPECT_TRUE(screen()->unreadButtonShown());
    EXPECT_EQ(screen()->unreadButtonTitle(), QStringLiteral("3"));
    counting->following = 0;
    screen()->rowsInView(4, 4);  // from "3" to 0: the button stays as it is
    EXPECT_TRUE(screen()->unreadButtonShown());
    counting->following = 1;
    screen()->rowsInView(4, 4);
    EXPECT_EQ(screen()->unreadButtonTitle(), QStringLiteral("1"));
    counting->following = 0;
    screen()->rowsInView(4, 4);
    EXPECT_FALSE(screen()->unreadButtonShown());
    EXPECT_EQ(screen()->unreadButtonTitle(), QStringLiteral("0"));
}

}  // namespace

}  // namespace test_talk_menu
