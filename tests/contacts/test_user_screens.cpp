// The user screens headless, against the recording service: the information screen's layouts and
// its roster, reminder, delete, blacklist and chat actions; the remark editor's save order and
// acceptance; the request bodies of sending and rejecting; one request per tap; the text limits
// under composition; the finder's states; and the user lookup.
#include "FakePalService.h"

#include "contacts/ContactsScreens.h"
#include "contacts/user/FindPalController.h"
#include "contacts/user/PalProcessController.h"
#include "contacts/user/PalReqSendController.h"
#include "contacts/user/PersonalinfoViewController.h"
#include "contacts/user/QueryFriendInfoAsync.h"
#include "contacts/user/TextLimit.h"
#include "contacts/user/UserAlbumViewController.h"
#include "contacts/user/UserEditRemarkViewController.h"
#include "engine/NotificationCenterFactory.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/MomentsRoutes.h"
#include "support/RouteRecorder.h"

#include <QJsonDocument>

using namespace contacts;

namespace contactstest {
namespace {

using Recorded = testsupport::RouteRecorder<Routes::FriendInfo, Routes::Chat, Routes::FriendReqSend,
                                            Routes::UserCircleFriends>;

// Makes a screen that carries only its class name and, when given, the uid of its chat partner, as
// dynamic properties. Without a uid the peerUid property is not set at all, not even to an empty
// string. The pointer has no owner here; each caller pushes it onto the stack right away.
BaseViewController* screenOf(const QString& screenClass, const QString& peerUid = QString()) {
    auto* s = new PlaceholderViewController(screenClass);
    s->setProperty("screenClass", screenClass);
    if (!peerUid.isEmpty()) s->setProperty("peerUid", peerUid);
    return s;
}

// Records the named notifications posted while it lives.
struct Posted {
    // Name and object of each notification in the order they were posted; the user info map is
    // dropped.
    QList<std::pair<QString, QVariant>> items;
    // Receiver of the connection below. It is declared after items and so destroyed before it,
    // which ends the connection while the list the lambda appends to still exists.
    QObject context;
    Posted() {
        // There is no filter by name, so a check on the size of items also fails when something
        // else is posted during the recorder's life. Tests create it late, just before the action
        // they watch.
        QObject::connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, &context,
                         [this](const QString& n, const QVariant& o, const QVariantMap&) { items.append({n, o}); });
    }
};

// Fixture on top of UserScreensTest, which brings the service, the navigation stack and the
// toasts. Requests stay open until a test answers them, so a test can look at a screen between the
// tap and the reply.
class UserScreens : public UserScreensTest {
protected:
    // The screen pushed over a root screen (the contacts tab).
    template <class Screen>
    Screen* push(Screen* screen) {
        // The root goes in first, so a depth of 1 later means that the pushed screen has closed.
        stack_.show(new PlaceholderViewController(QStringLiteral("ContactViewController"), true));
        stack_.nav->pushViewController(screen, false);
        return screen;
    }
    // Opens the information screen on a record. The second member is always true here; tests vary
    // only addFriend and fromGroup.
    PersonalinfoViewController* info(const RosterElementEntityPtr& u, bool addFriend = false, bool fromGroup = false) {
        return push(new PersonalinfoViewController({u, true, addFriend, fromGroup}, service_));
    }
    BaseViewController* top() const { return stack_.nav->topViewController(); }
    // Keeps counting for the whole test, so tests that loop over cases compare with a count taken
    // before the action instead of with 1. Only the routes listed in Recorded can be counted.
    Recorded screens;
};

// ---- the text limits ----

TEST(TextLimit, CutsAtAComposedCharacterAndWaitsForComposition) {
    // The limit is in UTF-16 units, so this one visible character costs two and a plain cut could
    // leave half of it.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");          // two UTF-16 units
    // Also two units for one visible character, but here both halves are valid on their own, so a
    // check for surrogate pairs alone would not keep them together.
    const QString accent = QStringLiteral("e") + QChar(0x0301);           // a letter and its mark
    // Worked rows: four letters and the emoji make 6 units, a cut at 5 would split the pair, so
    // only 4 units are kept. Three letters, the emoji and "b" also make 6, but the emoji ends
    // exactly on unit 5, so only the "b" goes. Text of exactly 5 units stays whole.
    struct Case {
        QString text;
        qsizetype limit;
        QString kept;
    } cases[] = {
        {QString(5, 'a'), 5, QString(5, 'a')},
        {QString(6, 'a'), 5, QString(5, 'a')},
        {QString(4, 'a') + emoji, 5, QString(4, 'a')},                 // the emoji straddles the limit
        {QString(3, 'a') + emoji + QStringLiteral("b"), 5, QString(3, 'a') + emoji},
        {QString(4, 'a') + accent, 5, QString(4, 'a')},                // the mark stays with its letter
        {QStringLiteral("汉字汉字汉字"), 5, QStringLiteral("汉字汉字汉")},
        {QString(), 5, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(cutToLimit(c.text, c.limit), c.kept);
        EXPECT_EQ(limitedInput(c.text, c.limit, true), c.text);  // while composing nothing is cut
        // With composition over, limitedInput has to give the same result as cutToLimit.
        EXPECT_EQ(limitedInput(c.text, c.limit, false), c.kept);
    }
}

// 199 characters plus a two-unit emoji make 201 units. A cut at 200 would split the emoji, so it
// goes as a whole and 199 units remain, one fewer than the limit.
TEST_F(UserScreens, TheRemarkTakes200UnitsOnceCompositionEnds) {
    auto* editor = push(new UserEditRemarkViewController(service_, user("2", "李雷", "1"), 0));
    const QString long201 = QString(199, QChar(0x4E2D)) + QString::fromUtf8("\xF0\x9F\x98\x80");  // 201 units
    // The second argument says that composition is still running; the editor then holds the
    // over-long text unchanged until a call with false.
    editor->editRemark(long201, true);
    EXPECT_EQ(editor->remark(), long201);
    editor->editRemark(long201, false);
    EXPECT_EQ(editor->remark(), QString(199, QChar(0x4E2D)));
    // Single-unit letters fill the limit exactly, which shows that the 199 above comes from the
    // emoji and not from a lower limit.
    editor->editRemark(QString(250, 'x'), false);
    EXPECT_EQ(editor->remark().size(), 200);
}

// The text has 99 + 2 + 2 = 103 units. The emoji covers units 100 and 101 and so straddles the
// limit of 100; it is dropped with everything after it, and 99 letters stay.
TEST_F(UserScreens, TheGreetingTakes100UnitsOnceCompositionEnds) {
    auto* screen = push(new PalReqSendController({user("2", "李雷")}, service_));
    const QString text = QString(99, 'a') + QString::fromUtf8("\xF0\x9F\x91\x8D") + QStringLiteral("zz");
    screen->editGreeting(text, true);
    EXPECT_EQ(screen->greeting(), text);
    screen->editGreeting(text, false);
    EXPECT_EQ(screen->greeting(), QString(99, 'a'));
}

// ---- the information screen ----

TEST_F(UserScreens, InformationLayouts) {
    // The trace prints these as numbers: 0 for a friend, 1 for a stranger, 2 for the own record.
    enum Who { Friend, Stranger, Self };
    struct Case {
        Who who;
        bool addFriend;
        bool fromGroup;
        // A friend gets three sections and the chat footer whatever the flags are. For the others
        // only addFriend counts: it adds a second section and the "add" footer. fromGroup changes
        // neither value in any row.
        int sections;
        QString footer;
        // The own record has one detail row fewer than the others.
        int detailRows;
    } cases[] = {
        {Friend, false, false, 3, "chat", 5},  {Friend, true, false, 3, "chat", 5},
        {Friend, false, true, 3, "chat", 5},   {Friend, true, true, 3, "chat", 5},
        {Stranger, false, false, 1, "", 5},    {Stranger, true, false, 2, "add", 5},
        {Stranger, false, true, 1, "", 5},     {Stranger, true, true, 2, "add", 5},
        {Self, false, false, 1, "", 4},        {Self, true, false, 2, "add", 4},
        {Self, false, true, 1, "", 4},         {Self, true, true, 2, "add", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.who << " add " << c.addFriend << " group " << c.fromGroup);
        // Each case expects its own roster calls and roster content, so what the previous case
        // left in the roster and the log has to go first.
        service_->roster.clear();
        stack_.log->clear();
        // The arguments are uid, nickname, friend flag and conversation id. 1001 is the account's
        // own uid, the one sent as userUid in the request bodies, and that makes the third record
        // the user's own.
        RosterElementEntityPtr u = c.who == Friend     ? user("2", "李雷", "1", "1001_2")
                                   : c.who == Stranger ? user("3", "韩梅梅", "0", "")
                                                       : user("1001", "演示一", "0", "");
        auto* screen = info(u, c.addFriend, c.fromGroup);
        EXPECT_EQ(screen->sectionCount(), c.sections);
        EXPECT_EQ(screen->footer(), c.footer);
        EXPECT_EQ(screen->detailRowCount(), c.detailRows);
        EXPECT_EQ(screen->fromGroup(), c.fromGroup);
        EXPECT_EQ(screen->isSelf(), c.who == Self);
        if (c.who == Self) {
            EXPECT_TRUE(screen->online());
        }
        // Opening the screen brings the roster in line with the record: flag "1" stores the user,
        // flag "0" removes the contact, and that also holds for the own record. Hence one call of
        // one kind and none of the other in each case.
        EXPECT_EQ(service_->count("putFriend"), c.who == Friend ? 1 : 0);
        EXPECT_EQ(service_->count("deleteContact"), c.who == Friend ? 0 : 1);
        EXPECT_EQ(service_->isUserInRoster(u->user_uid), c.who == Friend);
    }
}

// The friend flag has three states. "1" and "0" change the roster when the screen opens; a null
// flag says nothing about friendship, so an existing roster entry has to survive.
TEST_F(UserScreens, ARecordWithoutFriendFlagLeavesTheRosterAndMuteListAlone) {
    service_->roster.insert("2", user("2", "李雷", "1", "1001_2"));
    auto bare = user("2", "李雷");  // no isFriend, no conversation id
    // Cleared by hand so that the flag is null whatever user() fills in.
    bare->isFriend = QString();
    auto* screen = info(bare, true);
    EXPECT_EQ(service_->count("deleteContact"), 0);
    EXPECT_EQ(service_->count("putFriend"), 0);
    // Without a conversation id there is no entry in the mute list to set.
    EXPECT_EQ(service_->count("muteGid"), 0);
    EXPECT_TRUE(service_->isUserInRoster("2"));
    // addFriend is true, which would give a stranger the "add" footer. "chat" shows that the user
    // still counts as a friend.
    EXPECT_EQ(screen->footer(), "chat");
}

TEST_F(UserScreens, TheMuteListFollowsTheRecord) {
    auto u = user("2", "李雷", "1", "1001_2");
    // Has to be set before the screen opens, because the mute list is written during opening and
    // is checked right after it.
    u->mute = true;
    info(u);
    const auto calls = stack_.log->callsOf("muteGid");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value("gId"), "1001_2");
    EXPECT_EQ(calls[0].value("mute"), true);
}

// The switch goes through one failed and one successful request. The shown state and the device's
// record move only on success, and in both cases the switch is free again afterwards.
TEST_F(UserScreens, TheReminderSwitchIsDisabledWhileItsRequestRunsAndChangesOnlyOnSuccess) {
    auto* screen = info(user("2", "李雷", "1", "1001_2"));
    ASSERT_FALSE(screen->muted());
    screen->unnotifySwitchClick();
    EXPECT_TRUE(screen->muteBusy());
    screen->unnotifySwitchClick();  // ignored while the first runs
    ASSERT_EQ(service_->count("submitMuteInfo"), 1);
    // The request carries the new state as text, "true" or "false", while the type is a number.
    EXPECT_EQ(stack_.log->callsOf("submitMuteInfo")[0].value("mute"), "true");
    EXPECT_EQ(stack_.log->callsOf("submitMuteInfo")[0].value("type"), 0);
    // A failed reply ends the busy state but leaves the switch off and the friend's stored
    // reminder setting untouched.
    ASSERT_TRUE(service_->answerFlag("submitMuteInfo", false));
    EXPECT_FALSE(screen->muteBusy());
    EXPECT_FALSE(screen->muted());
    EXPECT_EQ(service_->count("updateFriendUnnotify"), 0);

    // The tap works again after the failure, and this time the friend's setting is stored once.
    screen->unnotifySwitchClick();
    ASSERT_TRUE(service_->answerFlag("submitMuteInfo", true));
    EXPECT_TRUE(screen->muted());
    ASSERT_EQ(service_->count("updateFriendUnnotify"), 1);
    // The value sent is the opposite of the current state: the switch is now muted, so the third
    // request asks for "false".
    screen->unnotifySwitchClick();
    EXPECT_EQ(stack_.log->callsOf("submitMuteInfo").last().value("mute"), "false");
}

// The record has the account's own uid. A tap on the reminder switch is ignored without a word,
// while the chat action explains itself with a toast and opens no route.
TEST_F(UserScreens, TheOwnRecordHasNoReminderAndNoChatWithOneself) {
    auto* screen = info(user("1001", "演示一", "0"));
    screen->unnotifySwitchClick();
    EXPECT_EQ(service_->count("submitMuteInfo"), 0);
    screen->chatClick();
    EXPECT_EQ(screens.count<Routes::Chat>(), 0u);
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("自已不能发送消息给自已哦！")});
}

// The way back needs both a chat screen and the same peer below. In the second row the class fits
// but the peer is 9, in the third there is no chat, so both open a new chat through the route.
TEST_F(UserScreens, OpeningTheChatPopsOnlyToTheChatWithThisUser) {
    struct Case {
        QString below;   // screen class under the information screen
        QString peer;    // the chat's peer
        bool popsBack;
    } cases[] = {
        {"TalkViewController", "2", true},
        {"TalkViewController", "9", false},
        {"ContactViewController", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below.toStdString() + " " + c.peer.toStdString());
        // Starts each case from a fresh root, so a chat of an earlier case can't be found below
        // the screen.
        stack_.show(new PlaceholderViewController(QStringLiteral("ContactViewController"), true));
        BaseViewController* chat = screenOf(c.below, c.peer);
        stack_.nav->pushViewController(chat, false);
        auto* screen = new PersonalinfoViewController({user("2", "李雷", "1", "1001_2"), true, false, false}, service_);
        stack_.nav->pushViewController(screen, false);
        // Openings of earlier cases are still counted, so only the difference matters.
        const std::size_t before = screens.count<Routes::Chat>();
        screen->chatClick();
        if (c.popsBack) {
            EXPECT_EQ(top(), chat);
            EXPECT_EQ(screens.count<Routes::Chat>(), before);
        } else {
            ASSERT_EQ(screens.count<Routes::Chat>(), before + 1);
            EXPECT_EQ(screens.last<Routes::Chat>().ree->user_uid, "2");
        }
    }
}

// The stack is root, chat with user 2, information screen. A successful deletion has to take both
// upper screens away, since the chat's partner is no longer a friend.
TEST_F(UserScreens, ADeletionAsksFirstAndClosesTheChatBelowToo) {
    stack_.show(new PlaceholderViewController(QStringLiteral("ContactViewController"), true));
    BaseViewController* root = top();
    stack_.nav->pushViewController(screenOf("TalkViewController", "2"), false);
    auto* screen = new PersonalinfoViewController({user("2", "李雷", "1", "1001_2"), true, false, false}, service_);
    stack_.nav->pushViewController(screen, false);

    // delClick only opens the sheet; the request leaves with confirmSheet. Cancelling first shows
    // that an open sheet alone sends nothing.
    screen->delClick();
    EXPECT_EQ(screen->sheet(), "delete");
    EXPECT_EQ(screen->sheetTitle(), QStringLiteral("确认删除本好友吗?"));
    screen->cancelSheet();
    EXPECT_EQ(service_->count("deleteFriend"), 0);

    screen->delClick();
    screen->confirmSheet();
    ASSERT_EQ(service_->count("deleteFriend"), 1);
    // Deletion and blacklisting share this request and differ only in the type: 3 deletes, 2
    // blacklists.
    EXPECT_EQ(stack_.log->callsOf("deleteFriend")[0].value("type"), 3);
    ASSERT_TRUE(service_->answerFlag("deleteFriend", true));
    // Compares the whole stack rather than its top, so a chat left above the root would be
    // noticed.
    EXPECT_EQ(stack_.nav->viewControllers(), QList<BaseViewController*>{root});
    EXPECT_TRUE(toasts().contains(QStringLiteral("删除好友成功")));
}

// The counterpart with a failed reply: the user gets a warning and the information screen stays on
// top.
TEST_F(UserScreens, AFailedDeletionWarnsAndStays) {
    auto* screen = info(user("2", "李雷", "1", "1001_2"));
    screen->delClick();
    screen->confirmSheet();
    ASSERT_TRUE(service_->answerFlag("deleteFriend", false));
    EXPECT_EQ(top(), screen);
    EXPECT_TRUE(toasts().contains(QStringLiteral("删除好友失败")));
}

// Blacklisting uses the same sheet steps as deletion, with the sheet "black". After the successful
// reply the stored read sequence is deleted and the screen closes, leaving the root.
TEST_F(UserScreens, BlacklistingForgetsTheReadSequenceAndLeaves) {
    auto* screen = info(user("2", "李雷", "1", "1001_2"));
    screen->switchClick();
    EXPECT_EQ(screen->sheet(), "black");
    screen->confirmSheet();
    ASSERT_EQ(stack_.log->callsOf("deleteFriend").size(), 1);
    EXPECT_EQ(stack_.log->callsOf("deleteFriend")[0].value("type"), 2);
    ASSERT_TRUE(service_->answerFlag("deleteFriend", true));
    EXPECT_EQ(service_->count("deleteMaxReadSeq"), 1);
    EXPECT_EQ(stack_.nav->depth(), 1);
}

TEST_F(UserScreens, RemovalFromTheBlacklistSendsOneCompactMember) {
    // A screen on no stack stays after blacklisting, so its switch then offers removal.
    PersonalinfoViewController screen({user("2", "李雷", "1", "1001_2"), true, false, false}, service_);
    // The first round only brings the screen into the blacklisted state; the same switch then
    // opens the "removeBlack" sheet instead of "black".
    screen.switchClick();
    screen.confirmSheet();
    ASSERT_TRUE(service_->answerFlag("deleteFriend", true));
    EXPECT_TRUE(screen.blacklisted());
    screen.switchClick();
    EXPECT_EQ(screen.sheet(), "removeBlack");
    EXPECT_EQ(screen.sheetAction(), QStringLiteral("确认移除黑名单"));
    screen.confirmSheet();
    // blackMembers is a string that holds JSON, not a list. The comparison is exact, so even a
    // space inside that text would fail it.
    EXPECT_EQ(service_->lastBody("removeBlacklist"),
              (QVariantMap{{"userUid", "1001"}, {"blackMembers", R"([{"userUid":"2"}])"}}));
    // std::nullopt is a failed request: the user stays blacklisted and gets a toast. The empty
    // list further down is a reply without content and counts as success.
    ASSERT_TRUE(service_->answer("removeBlacklist", std::nullopt));
    EXPECT_TRUE(screen.blacklisted());
    EXPECT_TRUE(toasts().contains(QStringLiteral("移除黑名单失败")));
    screen.switchClick();
    screen.confirmSheet();
    ASSERT_TRUE(service_->answer("removeBlacklist", QVariantList()));
    EXPECT_FALSE(screen.blacklisted());
    // One failure and one success give one refresh, so the roster is reloaded only after a
    // successful removal.
    EXPECT_EQ(service_->count("refreshRoster"), 1);
}

// The notification's object is the uid of the removed friend. The screen has to compare it with
// its own user: 9 leaves it open, 2 takes it back to the root. The result is checked directly
// after post, so the handling can't be put off to a later event.
TEST_F(UserScreens, AFriendRemovedElsewhereReturnsToTheRoot) {
    auto* screen = info(user("2", "李雷", "1", "1001_2"));
    NotificationCenter::defaultCenter().post(NotificationCenter::deleteFriend, QStringLiteral("9"));
    EXPECT_EQ(top(), screen);
    NotificationCenter::defaultCenter().post(NotificationCenter::deleteFriend, QStringLiteral("2"));
    EXPECT_EQ(stack_.nav->depth(), 1);
}

// Both routes are expected to carry the record that the information screen was opened with.
TEST_F(UserScreens, TheMomentsAndAddActionsOpenThroughTheFactory) {
    auto stranger = user("3", "韩梅梅", "0");
    auto* screen = info(stranger, true);
    screen->selectMoments();
    ASSERT_EQ(screens.count<Routes::UserCircleFriends>(), 1u);
    EXPECT_EQ(screens.last<Routes::UserCircleFriends>().firendInfo, stranger);
    screen->addlClick();
    ASSERT_EQ(screens.count<Routes::FriendReqSend>(), 1u);
    EXPECT_EQ(screens.last<Routes::FriendReqSend>().datas, stranger);
}

// ---- the remark editor ----

TEST_F(UserScreens, ARemarkSaveGoesInOrderAndTheInformationScreenShowsIt) {
    auto u = user("2", "李雷", "1", "1001_2");
    auto* screen = info(u);
    EXPECT_EQ(screen->remarkDetail(), QStringLiteral("李雷"));  // no remark: the nickname
    screen->selectRemark();
    // The cast gives null when another screen is on top, and the assertion then stops the test
    // before the pointer is used.
    auto* editor = qobject_cast<UserEditRemarkViewController*>(top());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), QStringLiteral("好友备注"));
    EXPECT_TRUE(editor->navigationItem()->rightItems().isEmpty());
    // When editing a friend's remark the field starts with the name shown so far, here the
    // nickname.
    EXPECT_EQ(editor->remark(), QStringLiteral("李雷"));
    editor->editRemark(QStringLiteral("雷哥"), false);
    // Opening the information screen has already written to the roster; clearing the log here
    // leaves only the calls of the save for the order check below.
    stack_.log->clear();
    editor->doSave();
    editor->doSave();  // one request per tap
    ASSERT_EQ(service_->count("friendRemark"), 1);
    // The full map is compared, so an extra key would fail too. buddyDesc is sent even though it
    // is empty.
    EXPECT_EQ(service_->lastBody("friendRemark"),
              (QVariantMap{{"buddyDesc", ""}, {"friendUid", "2"}, {"buddyRemark", "雷哥"}, {"userUid", "1001"}}));
    ASSERT_TRUE(service_->answer("friendRemark"));
    // The request comes first because the three changes on the device depend on its reply: the
    // stored remark, then the group list, then the chat's name.
    EXPECT_EQ(stack_.log->ops(),
              (QStringList{"friendRemark", "updateBuddyRemark", "refreshGroupsList", "updateChatName"}));
    EXPECT_EQ(stack_.log->callsOf("updateChatName")[0].value("gId"), "1001_2");
    // The save also changes the record the test passed in, so the information screen shows the new
    // remark without being opened again.
    EXPECT_EQ(u->buddyRemark, QStringLiteral("雷哥"));
    EXPECT_EQ(screen->remarkDetail(), QStringLiteral("雷哥"));
    EXPECT_EQ(top(), screen);
    EXPECT_TRUE(toasts().contains(QStringLiteral("修改成功")));
}

// An empty remark is stopped before any request and answered with a toast. After a failed request
// the editor is free again and still holds the typed text, so the user can retry.
TEST_F(UserScreens, AnEmptyRemarkIsRefusedAndAFailureKeepsTheEditor) {
    auto* editor = push(new UserEditRemarkViewController(service_, user("2", "李雷", "1"), 0));
    editor->clearTextFlied();
    editor->doSave();
    EXPECT_EQ(service_->count("friendRemark"), 0);
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("请输入备注")});
    editor->editRemark(QStringLiteral("x"), false);
    editor->doSave();
    ASSERT_TRUE(service_->answer("friendRemark", std::nullopt));
    EXPECT_FALSE(editor->busy());
    EXPECT_EQ(top(), editor);
    EXPECT_EQ(editor->remark(), QStringLiteral("x"));
}

// Type 1 turns the editor into the acceptance of a request. The stack is root, request list,
// request screen, editor, and success has to skip the request screen and land on the list.
TEST_F(UserScreens, AcceptingSendsTheRemarkOnlyWhenGivenAndReturnsToTheRequestList) {
    for (const QString& remark : {QString(), QStringLiteral("同学")}) {
        SCOPED_TRACE(remark.toStdString());
        stack_.show(new PlaceholderViewController(QStringLiteral("ContactViewController"), true));
        BaseViewController* list = screenOf("FicatiViController");
        stack_.nav->pushViewController(list, false);
        stack_.nav->pushViewController(screenOf("PalProcessController"), false);
        auto* editor = new UserEditRemarkViewController(service_, user("5", "张三"), 1);
        stack_.nav->pushViewController(editor, false);
        EXPECT_EQ(editor->title(), QStringLiteral("通过验证"));
        // In contrast to editing a friend's remark, the field starts empty and isn't filled with
        // the nickname.
        EXPECT_EQ(editor->remark(), QString());
        editor->editRemark(remark, false);
        // Created after the screens are set up, so that it holds only what the save posts.
        Posted posted;
        editor->doSave();
        editor->doSave();
        // The log isn't cleared between the passes, so the total is 1 after the first and 2 after
        // the second, although each pass taps twice.
        ASSERT_EQ(service_->count("agreeAddFriend"), remark.isEmpty() ? 1 : 2);
        QVariantMap expected{{"friendUid", "5"}, {"userUid", "1001"}};
        // Without a remark the key is left out, not sent as an empty string.
        if (!remark.isEmpty()) expected.insert("buddyRemark", remark);
        EXPECT_EQ(service_->lastBody("agreeAddFriend"), expected);
        ASSERT_TRUE(service_->answer("agreeAddFriend", QVariantMap{{"userUid", "5"}, {"nickname", "张三"}}));
        ASSERT_TRUE(service_->rosterById("5"));
        // The reply holds only uid and nickname, so the friend flag has to be set on the device
        // when the user is stored.
        EXPECT_EQ(service_->rosterById("5")->isFriend, "1");
        EXPECT_EQ(top(), list);
        ASSERT_EQ(posted.items.size(), 1);
        EXPECT_EQ(posted.items[0].first, NotificationCenterFactory::ProcessCompleteFriendReq);
        EXPECT_EQ(posted.items[0].second.toMap().value("uid"), "5");
        EXPECT_EQ(posted.items[0].second.toMap().value("msgType"), 3);
    }
}

// The device follows the server's reply also when the user left the screen before it came.
TEST_F(UserScreens, TheDeviceChangesWhenTheReplyComesAfterTheScreenHasGone) {
    // One row for each action whose reply changes the device. A row starts a screen and its
    // request, the screen is destroyed, and only then the reply comes.
    struct Case {
        const char* name;
        // Returns the screen so that the loop can check that it has really been destroyed.
        std::function<BaseViewController*(const RosterElementEntityPtr&)> start;  // the screen, its request sent
        QString op;                                                              // the request's answer
        QStringList deviceOps;                                                   // the service's device changes
        bool processed;                                                          // the request counts as processed
        bool friendAfter;
        bool flagReply = false;                                                  // answered ok/failed, not with data
    };
    const Case cases[] = {
        {"accepting a request",
         [&](const RosterElementEntityPtr& u) {
             auto* editor = push(new UserEditRemarkViewController(service_, u, 1));
             editor->editRemark(QStringLiteral("同学"), false);
             editor->doSave();
             return editor;
         },
         "agreeAddFriend", {"putFriend"}, true, true},
        {"rejecting a request",
         [&](const RosterElementEntityPtr& u) {
             auto* screen = push(new PalProcessController({u}, service_));
             screen->clickReject();
             return screen;
         },
         "refuseAddFriend", {}, true, false},
        {"saving a remark",
         [&](const RosterElementEntityPtr& u) {
             auto* editor = push(new UserEditRemarkViewController(service_, u, 0));
             editor->editRemark(QStringLiteral("雷哥"), false);
             editor->doSave();
             return editor;
         },
         "friendRemark", {"updateBuddyRemark", "refreshGroupsList", "updateChatName"}, false, false},
        {"turning a friend's reminders off",
         [&](const RosterElementEntityPtr& u) {
             auto* screen = info(u);
             screen->unnotifySwitchClick();
             return screen;
         },
         "submitMuteInfo", {"updateFriendUnnotify"}, false, false, true},
        {"taking a user off the blacklist",
         [&](const RosterElementEntityPtr& u) {
             // Blacklisted first, with another screen over it so that it stays.
             auto* screen = info(u);
             screen->switchClick();
             screen->confirmSheet();
             stack_.nav->pushViewController(new PlaceholderViewController(QStringLiteral("Over")), false);
             // Answered while another screen is on top, then that screen is popped. The
             // information screen is current again and blacklisted, so the next switchClick offers
             // removal.
             EXPECT_TRUE(service_->answerFlag("deleteFriend", true));
             stack_.nav->popViewControllerAnimated(false);
             EXPECT_TRUE(screen->blacklisted());
             screen->switchClick();
             screen->confirmSheet();
             return screen;
         },
         "removeBlacklist", {"refreshRoster"}, false, false},
        {"blacklisting a friend",
         [&](const RosterElementEntityPtr& u) {
             auto* screen = info(u);
             screen->switchClick();
             screen->confirmSheet();
             return screen;
         },
         "deleteFriend", {"deleteMaxReadSeq"}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Accepting stores user 5 in the roster; left there, the user would count as a friend in
        // the rows that follow.
        service_->roster.clear();
        // The null friend flag keeps the information screen from changing the roster on opening.
        // The conversation id is needed for the chat name checked at the end.
        auto u = user("5", "张三", QString(), "1001_5");
        QPointer<BaseViewController> screen(c.start(u));
        // The request must be open before the screen goes, otherwise there would be nothing to
        // answer later.
        ASSERT_EQ(service_->count(c.op), 1);
        stack_.nav->popToRootViewControllerAnimated(false);
        // Popped screens are deleted through deferred deletion, which normally waits for the event
        // loop. No loop runs here, so those events are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // With a live screen the rest would prove nothing about late replies. QPointer turns null
        // as soon as the object is destroyed.
        ASSERT_TRUE(screen.isNull());
        // From here on the log shows only what the reply causes. This also removes the
        // deleteFriend call that the blacklist removal row needed for its preparation, so the last
        // row finds exactly one of its own.
        stack_.log->clear();
        Posted posted;
        if (c.flagReply)
            ASSERT_TRUE(service_->answerFlag(c.op, true));
        else
            ASSERT_TRUE(service_->answer(c.op, QVariantMap{{"userUid", "5"}, {"nickname", "张三"}}));
        EXPECT_EQ(stack_.log->ops(), c.deviceOps);
        // Only accepting and rejecting announce a processed request; the other rows must post
        // nothing.
        EXPECT_EQ(posted.items.size(), c.processed ? 1 : 0);
        // The first half guards against a user who isn't in the roster; the whole expression is
        // then simply false.
        EXPECT_EQ(service_->rosterById("5") && service_->rosterById("5")->isFriend == "1", c.friendAfter);
        if (c.op == "submitMuteInfo")
            EXPECT_EQ(stack_.log->callsOf("updateFriendUnnotify")[0].value("mute"), true);
        // The typed remark and the conversation id have to arrive intact although the editor that
        // held them no longer exists.
        if (c.op == "friendRemark") {
            EXPECT_EQ(stack_.log->callsOf("updateBuddyRemark")[0].value("remark"), QStringLiteral("雷哥"));
            EXPECT_EQ(stack_.log->callsOf("updateChatName")[0].value("gId"), "1001_5");
        }
    }
}

// submitUserinfoUid takes the profile fields as JSON text and sends them together with the uid in
// one map. The completion runs only after success; a failure shows a toast and leaves the editor
// open, so the same save can be sent again.
TEST_F(UserScreens, TheBaseSavesProfileFieldsWithItsToastsAndCloses) {
    auto* editor = push(new UserEditRemarkViewController(service_, user("2", "李雷", "1"), 0));
    int completed = 0;
    editor->submitUserinfoUid(QStringLiteral("1001"), QStringLiteral(R"({"userDesc":"读书"})"),
                              [&](const QVariant&) { ++completed; });
    EXPECT_EQ(service_->lastBody("updateUser"), (QVariantMap{{"userUid", "1001"}, {"userDesc", "读书"}}));
    ASSERT_TRUE(service_->answer("updateUser", std::nullopt));
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(top(), editor);
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("保存失败，请稍后再试！")});
    editor->submitUserinfoUid(QStringLiteral("1001"), QStringLiteral(R"({"userDesc":"读书"})"),
                              [&](const QVariant&) { ++completed; });
    ASSERT_TRUE(service_->answer("updateUser"));
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(toasts().contains(QStringLiteral("保存成功")));
    // The successful save closes the editor, and only the root remains.
    EXPECT_EQ(stack_.nav->depth(), 1);
}

// ---- sending and processing requests ----

TEST_F(UserScreens, TheRequestBodyHasThreeKeysWithoutARemark) {
    struct Case {
        QString greeting, remark;
        QVariantMap body;
    } cases[] = {
        {"", "", {{"desc", ""}, {"friendUid", "3"}, {"userUid", "1001"}}},
        {"你好", "", {{"desc", "你好"}, {"friendUid", "3"}, {"userUid", "1001"}}},
        {"你好", "  ", {{"desc", "你好"}, {"friendUid", "3"}, {"userUid", "1001"}, {"buddyRemark", "  "}}},
    };
    for (const Case& c : cases) {
        auto* screen = push(new PalReqSendController({user("3", "韩梅梅")}, service_));
        EXPECT_EQ(screen->hint(), QStringLiteral("对韩梅梅说点什么 ..."));
        screen->editGreeting(c.greeting, false);
        screen->editRemark(c.remark);
        screen->doSendRequest();
        screen->doSendRequest();  // one request per tap
        EXPECT_EQ(service_->lastBody("addFriend"), c.body);
        EXPECT_TRUE(screen->sending());
        ASSERT_TRUE(service_->answer("addFriend"));
        // No second request is waiting, which proves that the second tap sent nothing. The body
        // check above could not tell, as both requests would look the same.
        EXPECT_FALSE(service_->answer("addFriend"));
        EXPECT_EQ(stack_.nav->depth(), 1);
    }
    EXPECT_TRUE(toasts().contains(QStringLiteral("请求已发送")));
}

// The greeting starts with the text from the record's beDesc. A failed reply ends the sending
// state and keeps the screen, so that the user can send again.
TEST_F(UserScreens, AFailedRequestKeepsTheScreenAndEnablesSending) {
    auto u = user("3", "韩梅梅");
    u->beDesc = QStringLiteral("我是李雷");
    auto* screen = push(new PalReqSendController({u}, service_));
    EXPECT_EQ(screen->greeting(), QStringLiteral("我是李雷"));
    screen->doSendRequest();
    ASSERT_TRUE(service_->answer("addFriend", std::nullopt));
    EXPECT_FALSE(screen->sending());
    EXPECT_EQ(top(), screen);
}

TEST_F(UserScreens, RejectingOnceAnnouncesAndCloses) {
    auto request = user("5", "张三");
    // A message of nothing but spaces counts as empty, and the screen shows its default words
    // instead.
    request->beDesc = QStringLiteral("   ");
    auto* screen = push(new PalProcessController({request}, service_));
    EXPECT_EQ(screen->words(), QStringLiteral("希望你能同意我的请求^_^！"));
    Posted posted;
    screen->clickReject();
    screen->clickReject();
    ASSERT_EQ(service_->count("refuseAddFriend"), 1);
    // The rejection has no text of its own, yet desc is part of the body as an empty string.
    EXPECT_EQ(service_->lastBody("refuseAddFriend"), (QVariantMap{{"desc", ""}, {"friendUid", "5"}, {"userUid", "1001"}}));
    ASSERT_TRUE(service_->answer("refuseAddFriend"));
    EXPECT_TRUE(toasts().contains(QStringLiteral("已拒绝张三的好友请求.")));
    ASSERT_EQ(posted.items.size(), 1);
    EXPECT_EQ(posted.items[0].second.toMap().value("uid"), "5");
    EXPECT_EQ(stack_.nav->depth(), 1);
}

// A failed rejection must not be announced, because the request is still open on the server. The
// screen stays and the button state is released for another try.
TEST_F(UserScreens, ARejectionThatFailsKeepsTheScreen) {
    auto* screen = push(new PalProcessController({user("5", "张三")}, service_));
    Posted posted;
    screen->clickReject();
    ASSERT_TRUE(service_->answer("refuseAddFriend", std::nullopt));
    EXPECT_FALSE(screen->rejecting());
    EXPECT_TRUE(posted.items.isEmpty());
    EXPECT_EQ(top(), screen);
}

// The second tap is ignored while the first lookup runs. The reply opens the information route
// without the add action and frees the lookup again; agreeing then leads to the remark editor in
// its acceptance mode, type 1.
TEST_F(UserScreens, TheRequesterIsLookedUpOneAtATime) {
    auto* screen = push(new PalProcessController({user("5", "张三")}, service_));
    screen->clickSeeFriendInfo();
    screen->clickSeeFriendInfo();
    ASSERT_EQ(service_->count("find"), 1);
    EXPECT_EQ(service_->lastBody("find"), (QVariantMap{{"account", "5"}, {"type", "uid"}}));
    ASSERT_TRUE(service_->answer("find", QVariantMap{{"userUid", "5"}, {"nickname", "张三"}, {"isFriend", "0"}}));
    ASSERT_EQ(screens.count<Routes::FriendInfo>(), 1u);
    EXPECT_FALSE(screens.last<Routes::FriendInfo>().addFriend);
    EXPECT_FALSE(screen->lookingUp());
    screen->clickAgree();
    auto* editor = qobject_cast<UserEditRemarkViewController*>(top());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->type(), 1);
}

// Only the value "1" sets a badge; "2", "0" and an empty field all leave it off. The screens need
// no stack, since only values taken from the record are read.
TEST_F(UserScreens, TheRequestCardShowsItsBadges) {
    struct Case {
        QString sex, cert;
        bool male, certified;
    } cases[] = {{"1", "1", true, true}, {"2", "0", false, false}, {"", "", false, false}};
    for (const Case& c : cases) {
        auto r = user("5", "张三");
        r->user_sex = c.sex;
        r->isCert = c.cert;
        PalProcessController screen({r}, service_);
        EXPECT_EQ(screen.male(), c.male);
        EXPECT_EQ(screen.certified(), c.certified);
        // The card shows id5 and not the bare uid 5 that goes into the request bodies.
        EXPECT_EQ(screen.uidText(), QStringLiteral("ID：id5"));
    }
}

// ---- the finder and the lookup ----

TEST_F(UserScreens, TheFinderLooksUpTrimmedTextOnceAndShowsAMiss) {
    auto* finder = push(new FindPalController(service_));
    EXPECT_TRUE(finder->navigationItem()->barHidden());
    EXPECT_TRUE(finder->myId().endsWith(QStringLiteral(" ID：demo1")));
    finder->clickSearchBtn();
    EXPECT_TRUE(finder->searching());
    // The text is trimmed before it is checked, so three spaces count as no input and send no
    // request.
    finder->setInput(QStringLiteral("   "));
    finder->textFieldShouldReturn();
    EXPECT_EQ(service_->count("find"), 0);
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("请输入查询内容!")});

    finder->setInput(QStringLiteral("  nobody  "));
    finder->textFieldShouldReturn();
    finder->textFieldShouldReturn();  // one lookup at a time
    ASSERT_EQ(service_->count("find"), 1);
    // Only the sent account is trimmed; the field keeps its spaces, as the check after cancelling
    // shows.
    EXPECT_EQ(service_->lastBody("find"), (QVariantMap{{"account", "nobody"}, {"type", "mobile"}}));
    // A failed lookup is shown as a miss, and the same text can still be submitted.
    ASSERT_TRUE(service_->answer("find", std::nullopt));
    EXPECT_TRUE(finder->notFound());
    EXPECT_TRUE(finder->canCommit());
    // Cancelling clears the miss but not the typed text, and opening the search again doesn't
    // bring the miss back.
    finder->cancelSearch();
    EXPECT_FALSE(finder->notFound());
    EXPECT_EQ(finder->input(), QStringLiteral("  nobody  "));
    finder->clickSearchBtn();
    EXPECT_FALSE(finder->notFound());

    finder->setInput(QStringLiteral("demo2"));
    // The button starts the same lookup as the return key. A hit opens the information screen with
    // the add action, unlike the lookup from a received request.
    finder->clickSubmit();
    ASSERT_TRUE(service_->answer("find", QVariantMap{{"userUid", "1002"}, {"nickname", "Demo Two"}}));
    EXPECT_FALSE(finder->notFound());
    ASSERT_EQ(screens.count<Routes::FriendInfo>(), 1u);
    EXPECT_TRUE(screens.last<Routes::FriendInfo>().addFriend);
    EXPECT_TRUE(screens.last<Routes::FriendInfo>().canOpenChat);
}

// The type stays "mobile" for an e-mail address as well; only the surrounding spaces are removed.
TEST_F(UserScreens, AnEmailAddressIsSentAsTheAccount) {
    auto* finder = push(new FindPalController(service_));
    finder->setInput(QStringLiteral(" li.lei@example.com "));
    finder->clickSubmit();
    EXPECT_EQ(service_->lastBody("find"), (QVariantMap{{"account", "li.lei@example.com"}, {"type", "mobile"}}));
}

TEST(EmailCheck, MatchesWholeAddressesOnly) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"a@b.cn", true},      {"li.lei+x@mail.example.com", true}, {"a@b.c", false},
                 {"a@b.comms", false},  {"@b.cn", false},                   {"ab.cn", false},
                 {"a b@c.cn", false},   {"demo1", false}};
    for (const Case& c : cases) EXPECT_EQ(isValidEmail(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST_F(UserScreens, TheLookupOpensTheScreenOnceAndRecordsTheMuteFlag) {
    stack_.show(new PlaceholderViewController(QStringLiteral("ContactViewController"), true));
    // One lookup object serves all cases, so it has to be ready for the next call after each
    // answer, with or without a hit.
    QueryFriendInfoAsync lookup(service_);
    struct Case {
        QVariantMap reply;
        bool found;
        // The empty map in the last row is an answered request without a user. It has to report
        // false, open nothing and leave the mute list alone.
        int muteCalls;
    } cases[] = {
        {{{"userUid", "7"}, {"nickname", "王五"}, {"gId", "1001_7"}, {"mute", true}}, true, 1},
        {{{"userUid", "8"}, {"nickname", "赵六"}}, true, 0},  // no conversation id: the mute list is untouched
        {{}, false, 0},
    };
    for (const Case& c : cases) {
        stack_.log->clear();
        // Empty until the completion runs, so a completion that was never called differs from one
        // that reported false.
        std::optional<bool> result;
        int calls = 0;
        lookup.doIt(false, QString(), QStringLiteral("x"), stack_.nav.get(), true, QStringLiteral("uid"), false,
                    [&](bool found) {
                        result = found;
                        ++calls;
                    });
        const std::size_t before = screens.count<Routes::FriendInfo>();
        ASSERT_TRUE(service_->answer("find", QVariant(c.reply)));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, c.found);
        EXPECT_EQ(screens.count<Routes::FriendInfo>(), before + (c.found ? 1 : 0));
        EXPECT_EQ(service_->count("muteGid"), c.muteCalls);
    }
    // A lookup without a completion still opens the screen.
    lookup.doIt(false, QString(), QStringLiteral("7"), stack_.nav.get(), true, QStringLiteral("uid"), false, nullptr);
    ASSERT_TRUE(service_->answer("find", QVariantMap{{"userUid", "7"}, {"nickname", "王五"}}));
}

// ---- the album rows ----

TEST_F(UserScreens, TheAlbumRowsShowTheCountsOnceTheServerAnswered) {
    // Opening the screen asks for the counts at once; the callback waits in countReplies until the
    // test calls it.
    auto* screen = push(new UserAlbumViewController({user("2", "李雷")}, service_));
    ASSERT_EQ(service_->countReplies.size(), 1);
    EXPECT_EQ(stack_.log->callsOf("resourceCounts")[0].value("uid"), "2");
    // Before the answer the row is empty rather than "0", which would claim that there are no
    // photos.
    EXPECT_EQ(screen->photos(), QString());
    // The arguments are success, photos and voices, in the order in which the two rows below show
    // them.
    service_->countReplies.takeFirst()(true, 12, 3);
    EXPECT_EQ(screen->photos(), "12");
    EXPECT_EQ(screen->voices(), "3");
}

// ---- the routes ----

TEST_F(UserScreens, TheRoutesOpenTheScreensWithTheAccountsService) {
    // Starts without any route, so a screen can only be created here if contacts::install()
    // registered it.
    ViewControllerFactory::ScopedRoutes empty(ViewControllerFactory::ScopedRoutes::Empty);
    contacts::install();
    auto* made = ViewControllerFactory::create<Routes::FriendInfo>({user("2", "李雷", "1"), true, true, false}, stack_.environment());
    EXPECT_TRUE(qobject_cast<PersonalinfoViewController*>(made));
    // The created screen is never pushed onto a stack, so the test owns it and deletes it. The
    // same goes for each of the screens that follow.
    delete made;
    made = ViewControllerFactory::create<Routes::FindFriend>({}, stack_.environment());
    EXPECT_TRUE(qobject_cast<FindPalController*>(made));
    delete made;
    made = ViewControllerFactory::create<Routes::FriendReqSend>({user("3", "韩梅梅")}, stack_.environment());
    EXPECT_TRUE(qobject_cast<PalReqSendController*>(made));
    delete made;
    made = ViewControllerFactory::create<Routes::FriendReqProcess>({user("5", "张三")}, stack_.environment());
    EXPECT_TRUE(qobject_cast<PalProcessController*>(made));
    delete made;
    made = ViewControllerFactory::create<Routes::UserAlbum>({user("5", "张三")}, stack_.environment());
    EXPECT_TRUE(qobject_cast<UserAlbumViewController*>(made));
    delete made;
}

}  // namespace
}  // namespace contactstest
