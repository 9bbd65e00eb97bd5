// The group chat screen against recording fakes: the mute cover by role and states (the owner by
// id never covered), the slow mode on a fake clock (countdown, toast remainder, managers exempt, a
// failed send clearing the date, no stored date sending at once), the notice line (26 and 27
// characters, empty), the web-menu entries after the fixed items (a failed icon, the last visited
// path), mentions carried by one text only, renames of this group and of another, dissolution and
// removal leaving the screen, the group information and avatar routes, and no read receipt at all.
#include "GroupTalkFakes.h"

#include "TalkMenuFakes.h"
#include "chat/ChatScreens.h"
#include "chat/grouptalk/GroupTalkController.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "shell/routes/MediaRoutes.h"
#include "storage/Dialog.h"
#include "support/FakeClock.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <QTextCursor>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_group_talk_screen {

using namespace chat;
using talktest::Calls;

namespace {

// This id plays the signed-in user: it is given to the fake dialog source and is part of the slow
// mode key. A test that needs the user to be the owner passes the same "10001" as the group's
// owner.
const QString kMe = QStringLiteral("10001");
const QString kOther = QStringLiteral("10002");
const QString kGid = QStringLiteral("g77");

// The default owner "10009" is neither kMe nor kOther, so the user owns the group only when a test
// says so. Read the flags by their values: imIsInGroup "1" means still a member, and groupNotExist
// "1" means the group still exists, since the leaving tests use "0" for both endings. A delay of
// "0" means no slow mode. The banned states are left at the entity's own defaults.
GroupEntityPtr group(const QString& role, const QString& owner = QStringLiteral("10009")) {
    auto g = std::make_shared<GroupEntity>();
    g->g_id = kGid;
    g->g_name = QStringLiteral("周末爬山群");  // not-ui-text: sample data
    g->role = role;
    g->g_owner_user_uid = owner;
    g->imIsInGroup = QStringLiteral("1");
    g->groupNotExist = QStringLiteral("1");
    g->delaySendMsgPermission = QStringLiteral("0");
    return g;
}

// The sequence number drives both text and time: seq 2 gives "hello 2" at 1765000002000, two
// seconds after the fake clock's start. The sender id decides the name and the send status, and
// the name "Ann" is what a mention taken from such a message later shows.
ChatMessagePtr groupMessage(const QString& fp, const QString& from, qint64 seq) {
    auto m = std::make_shared<ChatMessage>();
    m->fp = fp;
    m->msgType = 5;
    m->type = 2;
    m->fid = from;
    m->tid = kGid;
    m->gId = kGid;
    m->seq = seq;
    m->name = from == kMe ? QStringLiteral("Me") : QStringLiteral("Ann");
    m->txt = QStringLiteral("hello %1").arg(seq);
    m->sendStatus = from == kMe ? 1 : 3;
    m->time = 1765000000000 + seq * 1000;
    return m;
}

// Owns the fake clock, the call log, the window and the screen stack that each test works with.
// Tests set up the fakes first, then call open() or push(), and compare the strings collected in
// calls. Time moves only through clock->advance(), so countdown values are exact.
class GroupTalkScreenTest : public ::testing::Test {
protected:
    GroupTalkScreenTest() {
        // The expected button titles, toasts and cover texts are Chinese literals, so the language
        // has to be fixed before a screen is built.
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        chat::registerQmlTypes();
        stack.timers = clock;
        stack.window = &window;
        // This maker keeps its own copy of the shared log, whereas the image picker's maker below
        // captures the fixture itself. The destructor therefore has to take the makers out again,
        // or a later test would call into a destroyed fixture.
        ChatMediaOpener::installMaker([calls = calls](BaseViewController*) {
            return std::make_unique<talktest::FakeOpener>(calls);
        });
        MLImagePickerWrapper::installMaker([this](BaseViewController*, MLImagePickerCompleteDelegate* d, bool) {
            return std::make_unique<talktest::FakePicker>(calls, d);
        });
        // The tap gates are static and outlive a screen, so a tap made by an earlier test could
        // otherwise influence this one.
        TalkBaseViewController::resetTapGates();
        services->log = calls;
    }
    ~GroupTalkScreenTest() override {
        // The order matters: the screens go first, then whatever they left on the main queue runs
        // while the clock, log and fakes still exist, and only then are the process-wide makers
        // and the language override removed.
        stack.nav.reset();
        testsupport::drainMainQueue();
        ChatMediaOpener::installMaker(nullptr);
        MLImagePickerWrapper::installMaker(nullptr);
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
    }

    // Every call creates a new dialog source, so source always belongs to the latest screen. The
    // controller is returned as a bare pointer and has to be handed to the stack, as open() and
    // push() do.
    GroupTalkController* make(const ChatMessageList& stored = {}) {
        source = std::make_shared<talktest::FakeDialogSource>(calls, kMe);
        source->stored = stored;
        ChatScreenDependencies deps;
        deps.dialog = Dialog::groupDialog(kGid, QStringLiteral("周末爬山群"));  // not-ui-text: sample data
        deps.source = source;
        deps.timers = clock;
        deps.keyboard = &keyboard;
        return new GroupTalkController(kGid, QStringLiteral("周末爬山群"), std::move(deps), services, groups, clock);  // not-ui-text: sample data
    }
    // The chat as the root of the stack.
    GroupTalkController* open(const ChatMessageList& stored = {}) {
        // The pointer is not cleared when stack.nav is reset. After a reset, a test must open a
        // new screen before it uses this one again.
        screen = make(stored);
        stack.show(screen);
        // Work that opening put on the main queue has to finish before a test looks at the screen
        // or the log.
        testsupport::drainMainQueue();
        return screen;
    }
    // The chat pushed over a root screen.
    GroupTalkController* push(const ChatMessageList& stored = {}) {
        // The root gives the chat something to return to, so tests of leaving can compare the top
        // of the stack with it.
        root = new PlaceholderViewController(QStringLiteral("Root"), true);
        stack.show(root);
        screen = make(stored);
        stack.nav->pushViewController(screen, false);
        testsupport::drainMainQueue();
        return screen;
    }
    // Hands the text straight to the send handler, without going through the composer. Tests that
    // care about what stays in the composer set its text and call sendMessage() instead.
    void send(const QString& text) {
        screen->didPressSendButtonInKeybord(text, QString());
        testsupport::drainMainQueue();
    }
    QStringList toasts() const { return window.toast()->texts(); }
    // The key is made from the group and the user, so the date of the last message is kept for
    // this user in this group.
    QString storedKey() const { return SlowMode::storeKey(kGid, kMe); }

    // Members are destroyed in reverse order, so being declared first keeps the data directory
    // alive until the screens and fakes below are gone.
    testsupport::ScopedDataDir dataDir;
    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    testsupport::RouteRecorder<Routes::GroupMembers, Routes::Web, Routes::GroupInfo, Routes::FriendInfo> screens;
    // This has to stay above the window and the group services, because their initializers take
    // the clock. The start value is also the base of the message times in groupMessage().
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>(1765000000000);
    UIWindow window{clock};
    testsupport::ScreenStack stack;
    // One log is shared by the dialog source, the menu services, the group services and the media
    // fakes, so a test can search it by prefix whichever fake made the entry.
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<talktest::MenuServices> services = std::make_shared<talktest::MenuServices>(calls);
    std::shared_ptr<talktest::FakeGroupTalkServices> groups = std::make_shared<talktest::FakeGroupTalkServices>(calls, clock);
    std::shared_ptr<talktest::FakeDialogSource> source;
    ManualKeyboardSource keyboard;
    GroupTalkController* screen = nullptr;
    BaseViewController* root = nullptr;
};

// ---- who may type ----

struct CoverCase {
    const char* name;
    const char* role;
    const char* owner;
    bool groupBanned;   // false: everyone muted
    bool memberBanned;  // false: I am muted
    bool cover;
    // Empty when no cover is expected, because the screen's cover text is compared in every case.
    const char* text;
};

// When both mutes apply, the text for the whole group wins over the personal one. In the last case
// the record gives role "2", an ordinary member, but the owner id is the user's own, and that
// alone keeps the cover away.
TEST_F(GroupTalkScreenTest, TheMuteCoverFollowsRoleAndStatesTheOwnerByIdNeverCovered) {
    const CoverCase cases[] = {
        {"member, all may speak", "2", "10009", true, true, false, ""},
        {"member, everyone muted", "2", "10009", false, true, true, "全员禁言"},
        {"member, muted", "2", "10009", true, false, true, "你已被禁言"},
        {"member, both", "2", "10009", false, false, true, "全员禁言"},
        {"administrator, everyone muted", "1", "10009", false, false, false, ""},
        {"owner", "0", "10001", false, false, false, ""},
        {"owner reported as member", "2", "10001", false, false, false, ""},
    };
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls->clear();
        auto g = group(QString::fromUtf8(c.role), QString::fromUtf8(c.owner));
        g->groupBannedState = c.groupBanned;
        g->memberBannedState = c.memberBanned;
        // The record must be in place before open(), since opening already fetches it.
        groups->server = g;
        open();
        // A panel is opened before the group record is read again, to show what the cover does to
        // it: state 3 falls back to 0 when the cover is up and stays 3 when the user may type.
        screen->toggleBottomBoxWith(3);
        screen->groupMuted();
        EXPECT_EQ(screen->coverShown(), c.cover);
        EXPECT_EQ(screen->coverText(), QString::fromUtf8(c.text));
        EXPECT_EQ(screen->toolbarEnabled(), !c.cover);
        EXPECT_EQ(screen->getMutedState(), c.cover);
        EXPECT_EQ(screen->bottomBoxContentViewState(), c.cover ? 0 : 3);
        // Takes the screen down so that the next case starts with a new one instead of the state
        // left by this one.
        stack.nav.reset();
    }
}

// The mention is refused while everyone is muted and works as soon as the mute is lifted, on the
// same screen and with the same message.
TEST_F(GroupTalkScreenTest, ALongPressedAvatarMentionsOnlyWhileTheUserMaySpeak) {
    auto g = group(QStringLiteral("2"));
    g->groupBannedState = false;
    groups->server = g;
    open({groupMessage(QStringLiteral("a"), kOther, 1)});
    screen->didLongTapAvatar(0, source->stored[0]);
    EXPECT_EQ(screen->composer()->text(), QString());
    // The fake server holds this same object, so changing the field changes the next answer. The
    // screen notices only after groupMuted() has fetched the record again.
    g->groupBannedState = true;
    screen->groupMuted();
    screen->didLongTapAvatar(0, source->stored[0]);
    EXPECT_EQ(screen->composer()->text(), QStringLiteral("@Ann "));
    // The mention is remembered by user id beside the visible "@Ann ", and that id is what later
    // travels with the text.
    EXPECT_EQ(screen->mentions()->deduplicationArrs(), QStringList{kOther});
}

// ---- slow mode ----

TEST_F(GroupTalkScreenTest, SlowModeCountsDownAfterATextAndTellsTheRemainder) {
    auto g = group(QStringLiteral("2"));
    // The interval is a string of seconds; "30" gives the "30s" title right after the first text.
    g->delaySendMsgPermission = QStringLiteral("30");
    groups->server = g;
    open();
    EXPECT_TRUE(screen->canSendMsg());  // no stored date: at once
    EXPECT_FALSE(screen->slowWaiting());
    send(QStringLiteral("first"));
    // The entry reads as text, quoted message and mentioned ids, separated by bars. Two bars with
    // nothing after them mean neither a quote nor a mention.
    EXPECT_EQ(calls->startingWith(QStringLiteral("sendText:")), QStringList{QStringLiteral("sendText:first||")});
    EXPECT_TRUE(screen->slowWaiting());
    EXPECT_EQ(screen->slowMode()->sendButtonTitle(), QStringLiteral("30s"));
    EXPECT_DOUBLE_EQ(screen->slowMode()->barButtonsAlpha(), 0.5);
    clock->advance(1000);
    EXPECT_EQ(screen->slowMode()->sendButtonTitle(), QStringLiteral("29s"));
    clock->advance(7400);
    // The remainder is rounded up: 1000 and 7400 ms have passed, 21.6 s of the 30 are left, and
    // the title shows 22.
    EXPECT_EQ(screen->slowMode()->sendButtonTitle(), QStringLiteral("22s"));
    send(QStringLiteral("second"));
    // Stickers obey the same wait as texts, so neither this call nor the one before it reaches the
    // log.
    screen->emoji(Emoji());
    EXPECT_EQ(calls->startingWith(QStringLiteral("sendText:")).size(), 1);
    EXPECT_EQ(calls->startingWith(QStringLiteral("sticker:")), QStringList());
    // The toast names the same rounded-up 22 seconds as the button.
    EXPECT_EQ(screen->screenToast(), QStringLiteral("慢速模式已启用，您可以在22秒发送下一条消息"));
    clock->advance(1000);  // a toast of one second
    EXPECT_EQ(screen->screenToast(), QString());
    // Now 9.4 s have passed and 20.6 s are left, which rounds up to 21. The toast has ended while
    // the countdown goes on.
    EXPECT_EQ(screen->slowMode()->sendButtonTitle(), QStringLiteral("21s"));
    // This brings the total to 30.4 s, past the interval, so the button returns to its normal
    // title.
    clock->advance(21000);
    EXPECT_TRUE(screen->canSendMsg());
    EXPECT_FALSE(screen->slowWaiting());
    EXPECT_EQ(screen->slowMode()->sendButtonTitle(), QStringLiteral("发送"));
    EXPECT_TRUE(screen->slowMode()->running());  // keeps running while the screen shows
}

// A text refused by slow mode must not be lost: the composer and the quoted reply stay as they
// were, and the same sendMessage() succeeds once the wait is over.
TEST_F(GroupTalkScreenTest, ATextHeldBackKeepsItsComposerAndItsReply) {
    auto g = group(QStringLiteral("2"));
    g->delaySendMsgPermission = QStringLiteral("30");
    groups->server = g;
    auto quoted = groupMessage(QStringLiteral("q"), kOther, 1);
    open({quoted});
    send(QStringLiteral("first"));
    screen->replyMessage(quoted);
    screen->composer()->setText(QStringLiteral("second"));
    screen->sendMessage();  // the input bar's send button
    testsupport::drainMainQueue();
    EXPECT_EQ(calls->startingWith(QStringLiteral("sendText:")).size(), 1);
    EXPECT_TRUE(screen->replyShown());
    EXPECT_EQ(screen->composer()->text(), QStringLiteral("second"));
    // Exactly the interval passes here, which shows that a remainder of zero already allows
    // sending.
    clock->advance(30000);
    screen->sendMessage();
    testsupport::drainMainQueue();
    // The middle field now holds "q", the fp of the quoted message, so the reply survived the
    // refused attempt.
    EXPECT_EQ(calls->startingWith(QStringLiteral("sendText:")).last(), QStringLiteral("sendText:second|q|"));
    EXPECT_FALSE(screen->replyShown());
}

// The first three cases are exempt by person: owner by role and id, administrator by role, and
// owner by id although the role says member. The last two are ordinary members in groups whose
// interval is "0" or empty.
TEST_F(GroupTalkScreenTest, ManagersAndGroupsWithoutIntervalNeverWait) {
    struct Case {
        const char* role;
        const char* owner;
        const char* delay;
    } cases[] = {{"0", "10001", "30"}, {"1", "10009", "30"}, {"2", "10001", "30"}, {"2", "10009", "0"}, {"2", "10009", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.role) + "/" + c.owner + "/" + c.delay);
        auto g = group(QString::fromUtf8(c.role), QString::fromUtf8(c.owner));
        g->delaySendMsgPermission = QString::fromUtf8(c.delay);
        groups->server = g;
        open();
        send(QStringLiteral("one"));
        send(QStringLiteral("two"));
        EXPECT_TRUE(screen->canSendMsg());
        EXPECT_FALSE(screen->slowWaiting());
        // No countdown is started at all in these cases, which is more than being allowed to send.
        EXPECT_FALSE(screen->slowMode()->running());
        stack.nav.reset();
    }
}

// The date is removed when a send fails, so a lost message does not make the user wait. A sticker
// that does not fail leaves its date in place and starts the wait.
TEST_F(GroupTalkScreenTest, AFailedSendClearsTheDateAndAStickerKeepsIt) {
    auto g = group(QStringLiteral("2"));
    g->delaySendMsgPermission = QStringLiteral("30");
    groups->server = g;
    open();
    // Makes the fake report the next text as failed.
    groups->sendStatus = 2;
    send(QStringLiteral("lost"));
    EXPECT_FALSE(UserDefaults::contains(storedKey()));
    EXPECT_TRUE(screen->canSendMsg());
    groups->sendStatus = 0;
    Emoji sticker;
    sticker.image = QStringLiteral("https://h.test/s.gif");
    screen->emoji(sticker);
    EXPECT_TRUE(UserDefaults::contains(storedKey()));
    // The clock has not moved since the sticker, so the stored value can be compared exactly, in
    // milliseconds.
    EXPECT_EQ(UserDefaults::value(storedKey()).toLongLong(), clock->nowMs());
    EXPECT_TRUE(screen->slowWaiting());
}

// The wait is counted from the stored date and not from the opening of the screen: 12.5 s of 30
// are over, 17.5 s remain, and the title shows 18.
TEST_F(GroupTalkScreenTest, ADateStoredBeforeOpeningWaitsOnlyTheRest) {
    UserDefaults::setValue(storedKey(), clock->nowMs() - 12500);
    auto g = group(QStringLiteral("2"));
    g->delaySendMsgPermission = QStringLiteral("30");
    groups->server = g;
    open();
    EXPECT_FALSE(screen->canSendMsg());
    EXPECT_EQ(screen->slowMode()->sendButtonTitle(), QStringLiteral("18s"));
    // The two leaving callbacks are called by hand, in their normal order. Leaving stops the
    // countdown timer and clears the group's reminder once; the stored date is what lets a later
    // screen carry on.
    screen->viewWillDisappear();
    screen->viewDidDisappear();
    EXPECT_FALSE(screen->slowMode()->running());
    EXPECT_EQ(calls->startingWith(QStringLiteral("clearRemind:")), QStringList{QStringLiteral("clearRemind:g77")});
}

// ---- notice line and title ----

TEST_F(GroupTalkScreenTest, TheNoticeIsALabelUpTo35CharactersAMarqueeAboveAndHiddenWhenEmpty) {
    // The limit of 35 counts the nine leading spaces that the screen puts before the notice: 26
    // characters make 35 and stay a label, 27 make 36 and turn into a marquee.
    auto g = group(QStringLiteral("2"));
    g->g_notice = QString(26, QLatin1Char('n'));
    groups->server = g;
    open();
    EXPECT_TRUE(screen->noticeVisible());
    EXPECT_EQ(screen->noticeText(), QStringLiteral("         ") + QString(26, QLatin1Char('n')));
    EXPECT_FALSE(screen->noticeMarquee());
    EXPECT_EQ(screen->topNotice(), screen->noticeText());
    EXPECT_TRUE(screen->noticeMoving());
    g->g_notice = QString(27, QLatin1Char('n'));
    screen->groupMuted();
    EXPECT_TRUE(screen->noticeMarquee());
    // An empty notice hides the line, and the text is then empty too, without the leading spaces.
    g->g_notice.clear();
    screen->groupMuted();
    EXPECT_FALSE(screen->noticeVisible());
    EXPECT_EQ(screen->topNotice(), QString());
}

TEST_F(GroupTalkScreenTest, TheTitleCarriesTheMarkOfACertifiedGroupAndFollowsRenamesOfThisGroupOnly) {
    auto g = group(QStringLiteral("2"));
    g->isCert = QStringLiteral("1");
    groups->server = g;
    open();
    EXPECT_EQ(screen->navTitle(), QStringLiteral("周末爬山群"));  // not-ui-text: sample data
    EXPECT_TRUE(screen->navCertified());
    // One message object serves both renames. The first carries another group's id and must leave
    // the title alone; the second carries this group's id and replaces it.
    auto rename = std::make_shared<ChatMessage>();
    rename->gId = QStringLiteral("g78");
    rename->gName = QStringLiteral("Other");
    NotificationCenter::defaultCenter().post(NotificationCenter::editGroupName, QVariant::fromValue(rename));
    EXPECT_EQ(screen->navTitle(), QStringLiteral("周末爬山群"));  // not-ui-text: sample data
    rename->gId = kGid;
    rename->gName = QStringLiteral("Hiking");
    NotificationCenter::defaultCenter().post(NotificationCenter::editGroupName, QVariant::fromValue(rename));
    EXPECT_EQ(screen->navTitle(), QStringLiteral("Hiking"));
    // A rename changes only the title. The certified mark follows the group record and goes away
    // below, once a fetched record no longer has it.
    EXPECT_TRUE(screen->navCertified());
    g->isCert.clear();
    screen->groupMuted();
    EXPECT_FALSE(screen->navCertified());
}

TEST_F(GroupTalkScreenTest, GroupEventsFetchTheRecordAgainAndAMuteNoticeOfMyMessageIsShown) {
    groups->server = group(QStringLiteral("2"));
    open();
    // Opening itself fetches the record once, and this request is part of the total of 5 checked
    // at the end. The five notifications between them add the other four.
    const int before = int(calls->startingWith(QStringLiteral("queryGroupInfo:")).size());
    EXPECT_EQ(before, 1);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.post(QStringLiteral("editGroupNoticeCompletion"));
    center.post(NotificationCenter::CONNECT_IM_SUCCEED);
    center.post(NotificationCenter::NC_For_NotInGroup, QStringLiteral("g78"));
    auto refusal = std::make_shared<ChatMessage>();
    refusal->gId = kGid;
    refusal->sourceFp = QStringLiteral("mine-1");
    refusal->txt = QStringLiteral("你已被禁言");
    center.post(NotificationCenter::MUTEDNOTICE, QVariant::fromValue(refusal));
    // A copy with its own group id, so that the refusal already posted keeps pointing at this
    // group.
    auto elsewhere = std::make_shared<ChatMessage>(*refusal);
    elsewhere->gId = QStringLiteral("g78");
    center.post(NotificationCenter::MUTEDNOTICE, QVariant::fromValue(elsewhere));
    EXPECT_EQ(calls->startingWith(QStringLiteral("queryGroupInfo:")).size(), 5);
    EXPECT_EQ(screen->screenToast(), QStringLiteral("你已被禁言"));
}

// ---- the more panel ----

TEST_F(GroupTalkScreenTest, WebMenuEntriesFollowTheFixedItemsAFailedIconShowsTheStandIn) {
    // The menu starts with four fixed items, and entries from the group record are appended in
    // their own order. An entry whose icon cannot be loaded still appears, with a stock image in
    // place of its own.
    auto g = group(QStringLiteral("2"));
    g->menus = {QVariantMap{{QStringLiteral("title"), QStringLiteral("活动")},  // not-ui-text: sample data
                            {QStringLiteral("icon"), QStringLiteral("http://h.test/a.png")},
                            {QStringLiteral("type"), QStringLiteral("url")},
                            {QStringLiteral("path"), QStringLiteral("http://h.test/page")}},
                QVariantMap{{QStringLiteral("title"), QStringLiteral("Shop")},
                            {QStringLiteral("icon"), QStringLiteral("http://h.test/missing.png")},
                            {QStringLiteral("type"), QStringLiteral("app")},
                            {QStringLiteral("path"), QStringLiteral("shop")}}};
    QImage icon(24, 24, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    // Only the first address has a picture in the fake, so the request for the second entry's icon
    // fails.
    groups->icons.insert(QStringLiteral("http://h.test/a.png"), icon);
    groups->server = g;
    open();
    const auto items = screen->bottomBoxMoreView()->shareMenuItems();
    ASSERT_EQ(items.size(), 6);
    QList<int> ids;
    for (const MoreMenuItem& i : items) ids << i.actionId;
    // The first four ids belong to the fixed items; the web entries get 22 and 23 by their
    // position in the list.
    EXPECT_EQ(ids, (QList<int>{1, 2, 15, 20, 22, 23}));
    EXPECT_TRUE(items[4].normalIconImage.startsWith(QStringLiteral("image://groupmenuicon/")));
    EXPECT_EQ(items[4].title, QStringLiteral("活动"));  // not-ui-text: sample data
    EXPECT_EQ(items[5].normalIconImage, QStringLiteral("chat_plus_func_video_normal"));

    // The entry's type decides what a tap does: "app" only shows a toast, while "url" opens the
    // web route.
    screen->didSelecteMoreMenuItem(items[5], 5);
    EXPECT_EQ(toasts().last(), QStringLiteral("未实现的功能，敬请关注！"));
    screen->didSelecteMoreMenuItem(items[4], 4);
    ASSERT_EQ(screens.count<Routes::Web>(), 1u);
    EXPECT_EQ(screens.last<Routes::Web>().webUrl, QStringLiteral("http://h.test/page"));
    EXPECT_EQ(screens.last<Routes::Web>().type, 2u);
    EXPECT_EQ(screens.last<Routes::Web>().groupId, kGid);
    EXPECT_EQ(screens.last<Routes::Web>().homePathUrl, QStringLiteral("http://h.test/page"));
    // With a remembered path for this group, the page opens where the user last was. homePathUrl
    // still carries the address from the menu, so the two fields differ from here on.
    groups->lastPaths.insert(kGid, QStringLiteral("http://h.test/page/2"));
    screen->didSelecteMoreMenuItem(items[4], 4);
    ASSERT_EQ(screens.count<Routes::Web>(), 2u);
    EXPECT_EQ(screens.last<Routes::Web>().webUrl, QStringLiteral("http://h.test/page/2"));
    EXPECT_EQ(screens.last<Routes::Web>().homePathUrl, QStringLiteral("http://h.test/page"));

    // The same list again changes nothing; an empty one leaves the fixed items.
    screen->groupMuted();
    EXPECT_EQ(screen->bottomBoxMoreView()->shareMenuItems().size(), 6);
    g->menus.clear();
    screen->groupMuted();
    EXPECT_EQ(screen->bottomBoxMoreView()->shareMenuItems().size(), 4);
}

// The icon requests for the list with A alone are still open when the list with A and B arrives.
// When the held answers are released, only the newer list may be applied; adding both would show A
// twice.
TEST_F(GroupTalkScreenTest, IconsOfAnOlderListThatArriveLateAreDropped) {
    auto g = group(QStringLiteral("2"));
    g->menus = {QVariantMap{{QStringLiteral("title"), QStringLiteral("A")}, {QStringLiteral("type"), QStringLiteral("url")}}};
    groups->server = g;
    groups->holdIcons = true;
    open();
    g->menus.append(QVariantMap{{QStringLiteral("title"), QStringLiteral("B")}, {QStringLiteral("type"), QStringLiteral("url")}});
    screen->groupMuted();
    groups->releaseIcons();
    QStringList titles;
    // Skips the four fixed items, which leaves only the web entries.
    for (const MoreMenuItem& i : screen->bottomBoxMoreView()->shareMenuItems().mid(4)) titles << i.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

// The last field of the logged request is 0 for a member and 1 for an administrator, and it
// decides whether the prompt may be edited. Paying for a packet counts as sending, so it starts
// the slow mode wait like a text.
TEST_F(GroupTalkScreenTest, AMemberOpensTheRedPacketScreenWithoutPromptEditingAndAPaidPacketIsDated) {
    auto g = group(QStringLiteral("2"));
    g->delaySendMsgPermission = QStringLiteral("30");
    groups->server = g;
    open();
    screen->didSelecteMoreMenuItem(MoreMenuItem(QString(), QString(), GroupTalkController::RedPacket), 3);
    EXPECT_EQ(calls->startingWith(QStringLiteral("sendRedScreen:")), QStringList{QStringLiteral("sendRedScreen:g77|1|0")});
    // The fake opener keeps the last request in a static field. That lets the test act as the red
    // packet screen and call back later, even after the chat is gone, and it is why the field is
    // emptied afterwards.
    auto delegate = talktest::FakeOpener::lastRedRequest.delegate;
    ASSERT_TRUE(delegate);
    delegate->sendRedEnvelope(88, 2, QStringLiteral("大吉大利"));
    testsupport::drainMainQueue();
    EXPECT_EQ(calls->startingWith(QStringLiteral("sendRed:")), QStringList{QStringLiteral("sendRed:88:2:大吉大利")});
    EXPECT_TRUE(screen->slowWaiting());
    // After the chat closed the packet still goes, through the engine.
    stack.nav.reset();
    testsupport::drainMainQueue();
    // The first packet already stored a date. Without removing it, the check below would pass even
    // if sending through the engine stored none.
    UserDefaults::remove(storedKey());
    delegate->sendRedEnvelope(89, 4, QStringLiteral("口令"));
    EXPECT_EQ(calls->startingWith(QStringLiteral("engineRed:")), QStringList{QStringLiteral("engineRed:89:4:口令")});
    EXPECT_TRUE(UserDefaults::contains(storedKey()));
    talktest::FakeOpener::lastRedRequest = {};

    groups->server = group(QStringLiteral("1"));
    open();
    screen->didSelecteMoreMenuItem(MoreMenuItem(QString(), QString(), GroupTalkController::RedPacket), 3);
    EXPECT_EQ(calls->startingWith(QStringLiteral("sendRedScreen:")).last(), QStringLiteral("sendRedScreen:g77|1|1"));
    talktest::FakeOpener::lastRedRequest = {};
}

// ---- mentions ----

TEST_F(GroupTalkScreenTest, ATextCarriesTheIdsOfItsMentionsAndTheNextTextNone) {
    // The ids are collected as members are picked, go out with the next text and are then
    // forgotten, so "again" carries none.
    groups->server = group(QStringLiteral("2"));
    open();
    // The "@" is inserted through the document and the cursor is placed behind it; this edit is
    // what opens the member picker.
    QTextCursor(screen->composer()->document()).insertText(QStringLiteral("@"));
    screen->composer()->moveCursor(1);
    testsupport::drainMainQueue();
    ASSERT_EQ(screens.count<Routes::GroupMembers>(), 1u);
    EXPECT_EQ(screens.last<Routes::GroupMembers>().usedFor, 5);
    EXPECT_EQ(screens.last<Routes::GroupMembers>().gid, kGid);
    EXPECT_EQ(screens.last<Routes::GroupMembers>().delegate.data(), screen->mentions());
    // The route stores its delegate as a general object, so it has to be cast before the test can
    // play the picker and report a choice.
    auto* picker = qobject_cast<GroupMemberViewDelegate*>(screens.last<Routes::GroupMembers>().delegate.data());
    ASSERT_TRUE(picker);
    GroupMemberEntity ann;
    ann.user_uid = kOther;
    ann.nickname = QStringLiteral("Ann");
    picker->awokeFriendModel(ann);
    GroupMemberEntity bo;
    bo.user_uid = QStringLiteral("10003");
    bo.nickname = QStringLiteral("Bo");
    // The nickname inside the group is preferred to the general one, so the composer shows this
    // name and not "Bo". Ann has none, and her general nickname is used.
    bo.nickname_ingroup = QStringLiteral("老薄");  // not-ui-text: sample data
    screen->mentions()->awokeFriendModel(bo);
    // The first pick completes the "@" already typed instead of adding another. The second pick
    // came without a typed "@" and brought its own.
    EXPECT_EQ(screen->composer()->text(), QStringLiteral("@Ann @老薄 "));  // not-ui-text: sample data
    send(screen->currentlyComposedMessageText() + QStringLiteral("hi"));
    send(QStringLiteral("again"));
    EXPECT_EQ(calls->startingWith(QStringLiteral("sendText:")),
              (QStringList{QStringLiteral("sendText:@Ann @老薄 hi||10002,10003"),  // not-ui-text: sample data
                           QStringLiteral("sendText:again||")}));
    EXPECT_EQ(screen->composer()->text(), QString());
}

// ---- red packets ----

TEST_F(GroupTalkScreenTest, APasswordPacketOpensWithTheTextSentAndNotWhileTheMemberIsMuted) {
    // From here to the end of this test the screen runs its real opening code, with the fake menu
    // services answering its requests.
    ChatMediaOpener::installMaker(nullptr);  // the tap reaches the screen's own opening
    auto packet = groupMessage(QStringLiteral("r"), kOther, 1);
    packet->msgType = 7;
    packet->redId = 55;
    packet->redPackType = 4;
    packet->txt = QStringLiteral("口令红包");  // not-ui-text: sample data
    auto g = group(QStringLiteral("2"));
    // False means that this user is muted. The tap that follows must not even ask the service
    // about the packet.
    g->memberBannedState = false;
    groups->server = g;
    open({packet});
    ASSERT_TRUE(screen->getMutedState());
    screen->listModel()->tapBubble(screen->listModel()->rowOf(QStringLiteral("r")));
    EXPECT_EQ(calls->startingWith(QStringLiteral("getRedPacks:")), QStringList());

    g->memberBannedState = true;
    screen->groupMuted();
    ASSERT_FALSE(screen->getMutedState());
    // The clock has not moved since the refused tap, so the gate is cleared to keep that tap from
    // blocking this one.
    TalkBaseViewController::resetTapGates();
    screen->listModel()->tapBubble(screen->listModel()->rowOf(QStringLiteral("r")));
    ASSERT_EQ(services->redChecks.size(), 1u);
    const QVariantMap record{{"status", 0}, {"type", 4}, {"description", QStringLiteral("芝麻开门")},  // not-ui-text: sample data
                             {"redid", QStringLiteral("55")}, {"fromNickname", QStringLiteral("Ann")}};
    // The service fake holds the answer back until the test gives it. The packet's description is
    // the password, and the screen puts it into the composer.
    services->redChecks[0].second(QVariant(QVariantMap{{"isReceive", true}, {"redRecord", record}}));
    testsupport::drainMainQueue();
    EXPECT_EQ(screen->composer()->text(), QStringLiteral("芝麻开门"));  // not-ui-text: sample data
    // Sending the password does two things: it goes out as an ordinary text, and it opens packet
    // 55, exactly once.
    screen->sendMessage();
    testsupport::drainMainQueue();
    EXPECT_EQ(calls->startingWith(QStringLiteral("sendText:")), QStringList{QStringLiteral("sendText:芝麻开门||")});  // not-ui-text: sample data
    EXPECT_EQ(calls->startingWith(QStringLiteral("openRedPacks:")).size(), 1);
    EXPECT_TRUE(calls->startingWith(QStringLiteral("openRedPacks:")).value(0).contains(QStringLiteral("\"redPackId\":\"55\"")));
    TalkBaseViewController::resetTapGates();
}

// ---- leaving ----

struct LeaveCase {
    const char* name;
    // "0" means that the group is gone and "1" that it still exists, the reverse of what the
    // field's name suggests.
    const char* groupNotExist;
    const char* imIsInGroup;
    const char* toast;
};

// The screen learns that it must close from the fetched record, by either of the two flags. It
// then returns to the root, tells the reason in a toast and deletes the conversation.
TEST_F(GroupTalkScreenTest, ADissolvedGroupOrARemovedUserLeavesTheScreenWithAToast) {
    const LeaveCase cases[] = {{"dissolved", "0", "1", "群已经解散"}, {"removed", "1", "0", "您已不在本群"}};
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls->clear();
        window.toast()->removeToast();
        auto g = group(QStringLiteral("2"));
        g->groupNotExist = QString::fromUtf8(c.groupNotExist);
        g->imIsInGroup = QString::fromUtf8(c.imIsInGroup);
        // The chat opens while the fake server has no record. The closing record is set only
        // afterwards, so it is groupMuted() that makes the screen leave and not the opening.
        push();
        // Text left in the composer does not stop the removal: the conversation is still deleted,
        // and only once.
        screen->composer()->setText(QStringLiteral("unsent"));
        groups->server = g;
        screen->groupMuted();
        testsupport::drainMainQueue();
        EXPECT_EQ(stack.nav->topViewController(), root);
        EXPECT_EQ(toasts().last(), QString::fromUtf8(c.toast));
        EXPECT_EQ(calls->startingWith(QStringLiteral("deleteConversation:")), QStringList{QStringLiteral("deleteConversation:g77")});
        // Without this the next case would open with the old record and leave before its own
        // record is set.
        groups->server.reset();
    }
}

// The group information screen can be the one that leaves the group. It reports this through
// exitObserverBlock, and the chat then ignores the engine's notice for as long as the flag is
// true.
TEST_F(GroupTalkScreenTest, TheEnginesLeaveNoticeOfThisGroupPopsUnlessTheInformationScreenIsLeaving) {
    auto info = group(QStringLiteral("2"));
    groups->information = info;
    push();
    screen->gotoGroupInfo();
    EXPECT_EQ(calls->startingWith(QStringLiteral("updateGroup:")), QStringList{QStringLiteral("updateGroup:g77")});
    ASSERT_EQ(screens.count<Routes::GroupInfo>(), 1u);
    EXPECT_EQ(screens.last<Routes::GroupInfo>().datas, info);
    auto exitObserver = screens.last<Routes::GroupInfo>().exitObserverBlock;
    ASSERT_TRUE(exitObserver);
    // Brings the chat back to the top, so that the later checks can tell a screen that stayed from
    // one that was popped.
    stack.nav->popToViewController(screen, false);
    testsupport::drainMainQueue();
    ASSERT_EQ(stack.nav->topViewController(), screen);

    exitObserver(true);
    NotificationCenter::defaultCenter().post(NotificationCenter::QuitOrDismissGroupComplete, kGid,
                                             {{QStringLiteral("alert"), QStringLiteral("群已经解散")}});
    EXPECT_EQ(stack.nav->topViewController(), screen);
    // With the flag withdrawn, the chat listens again. The notice for "g78" still changes nothing;
    // only the one for this group pops the screen and shows the text passed under "alert".
    exitObserver(false);
    NotificationCenter::defaultCenter().post(NotificationCenter::QuitOrDismissGroupComplete, QStringLiteral("g78"),
                                             {{QStringLiteral("alert"), QStringLiteral("群已经解散")}});
    EXPECT_EQ(stack.nav->topViewController(), screen);
    NotificationCenter::defaultCenter().post(NotificationCenter::QuitOrDismissGroupComplete, kGid,
                                             {{QStringLiteral("alert"), QStringLiteral("群已经解散")}});
    EXPECT_EQ(stack.nav->topViewController(), root);
    EXPECT_EQ(toasts().last(), QStringLiteral("群已经解散"));
}

// The fake has no information to return, so the request fails. The button must be usable again
// afterwards, or the user could not retry.
TEST_F(GroupTalkScreenTest, AFailedInformationRequestEnablesTheButtonAgainAndOpensNothing) {
    push();
    screen->gotoGroupInfo();
    EXPECT_TRUE(screen->infoEnabled());
    EXPECT_EQ(screens.count<Routes::GroupInfo>(), 0u);
    EXPECT_EQ(calls->startingWith(QStringLiteral("groupInformation:")).size(), 1);
}

// ---- avatars and receipts ----

TEST_F(GroupTalkScreenTest, MyAvatarOpensMyProfileAMembersTheirInformationFromTheGroup) {
    auto user = std::make_shared<RosterElementEntity>();
    user->user_uid = kOther;
    // This permission is what becomes addFriend on the route.
    user->addUserPermission = 1;
    groups->member = user;
    open({groupMessage(QStringLiteral("mine"), kMe, 1), groupMessage(QStringLiteral("theirs"), kOther, 2)});
    screen->didTapAvatar(0, source->stored[0]);
    EXPECT_EQ(calls->startingWith(QStringLiteral("ownProfile")).size(), 1);
    screen->didTapAvatar(1, source->stored[1]);
    EXPECT_EQ(calls->startingWith(QStringLiteral("memberInformation:")), QStringList{QStringLiteral("memberInformation:10002|g77")});
    ASSERT_EQ(screens.count<Routes::FriendInfo>(), 1u);
    EXPECT_FALSE(screens.last<Routes::FriendInfo>().canOpenChat);
    EXPECT_TRUE(screens.last<Routes::FriendInfo>().addFriend);
    EXPECT_TRUE(screens.last<Routes::FriendInfo>().isFromGroup);
    // With no member to return, the second tap fails and the route count stays at 1.
    groups->member.reset();
    screen->didTapAvatar(1, source->stored[1]);
    EXPECT_EQ(screens.count<Routes::FriendInfo>(), 1u);
}

TEST_F(GroupTalkScreenTest, ASendersAvatarIsTheSameWhateverNameEachMessageCarried) {
    // The device knows the member as "Ann Lee", picture version 42.
    ui::AvatarImages::instance().setIdentities([](const QString& uid) {
        ui::AvatarImages::Identity who;
        if (uid == kOther) {
            who.known = true;
            who.name = QStringLiteral("Ann Lee");
            who.version = 42;
        }
        return who;
    });
    // The avatar identities live in a process-wide instance. A destructor restores them even when
    // a failed ASSERT returns from the test early.
    struct Restore {
        ~Restore() { ui::AvatarImages::instance().setIdentities({}); }
    } restore;
    ChatMessageList stored;
    // One sender under four names: a different one, none, a Chinese one and the bare user id. Had
    // the address been built from the message's name, the four rows would differ.
    const QString names[] = {QStringLiteral("x"), QString(), QStringLiteral("安"), kOther};
    for (int i = 0; i < 4; ++i) {
        stored << groupMessage(QStringLiteral("t%1").arg(i), kOther, i + 1);
        stored.last()->name = names[i];
    }
    open(stored);
    // Version 0 is passed here, yet the address contains 42 and "Ann%20Lee", because what the
    // device knows about the user takes precedence.
    const QString expected = ui::AvatarImages::url(ui::AvatarImages::kUser, kOther, 0);
    EXPECT_TRUE(expected.contains(QStringLiteral("?v=42&name=Ann%20Lee"))) << expected.toStdString();
    MessageListModel* model = screen->listModel();
    for (int i = 0; i < 4; ++i) {
        // The row is looked up by the message's fp, so the check does not depend on rows and
        // stored messages having the same index.
        const int row = model->rowOf(QStringLiteral("t%1").arg(i));
        ASSERT_GE(row, 0);
        EXPECT_EQ(model->data(model->index(row), MessageListModel::AvatarRole).toString(), expected) << i;
    }
}

// Covers each moment at which a receipt might go out: opening with messages from others, a new one
// arriving while the chat is visible, leaving the screen and destroying it.
TEST_F(GroupTalkScreenTest, NoReadReceiptIsSentInAGroupChatNorWhenItCloses) {
    ChatMessageList stored;
    // Odd numbers come from the other member and even ones from the user, so the history holds
    // both kinds. The later m26 is from the other member as well.
    for (int i = 1; i <= 25; ++i) stored << groupMessage(QStringLiteral("m%1").arg(i), i % 2 ? kOther : kMe, i);
    groups->server = group(QStringLiteral("2"));
    open(stored);
    source->publish(stored + ChatMessageList{groupMessage(QStringLiteral("m26"), kOther, 26)});
    testsupport::drainMainQueue();
    screen->viewWillDisappear();
    screen->viewDidDisappear();
    stack.nav.reset();
    testsupport::drainMainQueue();
    EXPECT_EQ(calls->startingWith(QStringLiteral("receipt:")), QStringList());
    // Closing is still reported to the source, so the empty receipt list does not come from the
    // source having been left out of the closing.
    EXPECT_EQ(calls->startingWith(QStringLiteral("action:")).last(), QStringLiteral("action:out"));
}

}  // namespace

}  // namespace test_group_talk_screen
