// The group chat's view on a navigation stack, driven through its QML items: the notice line as a
// label or a marquee, the mute cover over the composer with the bar deaf beneath it, the slow
// mode's countdown on the send button with the other buttons dimmed and deaf, and the web-menu
// entry's picture in the more panel. Screenshots of the notice line with the more panel, the mute
// cover and the countdown, in Chinese and English.
#include "GroupTalkFakes.h"

#include "chat/ChatScreens.h"
#include "chat/grouptalk/GroupTalkController.h"
#include "chat/stickers/StickerSets.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "shell/navigation/NavigationController.h"
#include "storage/Dialog.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <QDir>
#include <QQuickItem>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_group_talk_screen_view {

using namespace chat;
using namespace testsupport;

namespace {

// Rows sent by this id count as outgoing in sampleConversation, the fake dialog source is built
// for it, and the slow mode's stored entry is looked up with it, so the three uses must stay the
// same id.
const QString kMe = QStringLiteral("10001");
const QString kGid = QStringLiteral("g77");

// Builds the stored conversation for open(). All rows belong to kGid and lie one minute apart on
// the current day, so the list comes out in time order with seq and time rising together.
ChatMessageList sampleConversation() {
    struct Line {
        const char* from;
        const char* name;
        const char* text;
    } lines[] = {
        {"10002", "Ann", "周六早上八点地铁站集合，别迟到哦[微笑]"},  // not-ui-text: sample data
        {"10003", "老薄", "收到！要带午饭吗？"},  // not-ui-text: sample data
        {"10002", "Ann", "带点干粮和水，山顶没有小卖部"},  // not-ui-text: sample data
        {"10001", "Me", "I'll bring the first-aid kit."},
        {"10004", "Lina", "天气预报说有小雨，记得带伞[喜欢]"},  // not-ui-text: sample data
    };
    ChatMessageList list;
    int i = 0;
    for (const Line& l : lines) {
        auto m = std::make_shared<ChatMessage>();
        // The counter rises here, before seq and time read it: the first row is g1 with seq 1 at
        // 09:01, the fifth g5 with seq 5 at 09:05.
        m->fp = QStringLiteral("g%1").arg(++i);
        m->msgType = 5;
        m->type = 2;
        m->seq = i;
        m->gId = kGid;
        m->tid = kGid;
        m->fid = QString::fromUtf8(l.from);
        m->name = QString::fromUtf8(l.name);
        m->txt = QString::fromUtf8(l.text);
        m->sendStatus = m->fid == kMe ? 1 : 3;
        m->time = QDateTime(QDate::currentDate(), QTime(9, 0)).toMSecsSinceEpoch() + i * 60000LL;
        list << m;
    }
    return list;
}

// Returns a shared entity that the tests keep and change in place. After a change they call
// groupMuted() on the screen to have the view follow, so open() must be given this same pointer
// and not a copy.
GroupEntityPtr hikingGroup() {
    auto g = std::make_shared<GroupEntity>();
    g->g_id = kGid;
    g->g_name = QStringLiteral("周末爬山群");  // not-ui-text: sample data
    g->role = QStringLiteral("2");
    g->g_owner_user_uid = QStringLiteral("10002");
    g->imIsInGroup = QStringLiteral("1");
    g->groupNotExist = QStringLiteral("1");
    g->delaySendMsgPermission = QStringLiteral("0");
    g->isCert = QStringLiteral("1");
    g->g_notice = QStringLiteral("本周六爬香山，八点地铁站集合");  // not-ui-text: sample data
    // The icon address has to equal the key under which the fixture stores signupIcon(), otherwise
    // the entry has no picture to load.
    g->menus = {QVariantMap{{QStringLiteral("title"), QStringLiteral("活动报名")},  // not-ui-text: sample data
                            {QStringLiteral("icon"), QStringLiteral("http://h.test/signup.png")},
                            {QStringLiteral("type"), QStringLiteral("url")},
                            {QStringLiteral("path"), QStringLiteral("http://h.test/signup")}}};
    return g;
}

// Draws the picture in memory so that no image file or network is needed: an orange disc of radius
// 30 around (32, 32), with a white cross whose arms are 25 by 9 pixels. The cross is painted after
// the disc because later writes to a pixel win.
QImage signupIcon() {
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int dx = x - 32, dy = y - 32;
            if (dx * dx + dy * dy <= 30 * 30) image.setPixelColor(x, y, QColor(0xFF, 0x8A, 0x00));
            if (x >= 20 && x <= 44 && y >= 28 && y <= 36) image.setPixelColor(x, y, Qt::white);
            if (y >= 20 && y <= 44 && x >= 28 && x <= 36) image.setPixelColor(x, y, Qt::white);
        }
    return image;
}

class GroupTalkView : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the data directory, the call log and
    // the fakes already exist when the sticker file is written and the makers are installed. The
    // sticker manager is reloaded after the write to drop what an earlier test left in it.
    GroupTalkView() {
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
        chat::registerQmlTypes();
        StickerSetFile::writeDataArr({});
        StickerDataManager::sharedInstance().reload();
        ChatMediaOpener::installMaker([calls = calls](BaseViewController*) {
            return std::make_unique<talktest::FakeOpener>(calls);
        });
        // Unlike the opener's maker, which holds its own copy of the log pointer, this one
        // captures the fixture itself and must be uninstalled before the fixture is gone.
        MLImagePickerWrapper::installMaker([this](BaseViewController*, MLImagePickerCompleteDelegate* d, bool) {
            return std::make_unique<talktest::FakePicker>(calls, d);
        });
        groups->icons.insert(QStringLiteral("http://h.test/signup.png"), signupIcon());
    }
    // Tears down from the outside in: first the view that shows the navigation stack, then the
    // stack, then the queued work, which still finds the fakes alive. The makers and the language
    // are global, so they are put back for the next test.
    ~GroupTalkView() override {
        h.reset();
        stack.nav.reset();
        drainMainQueue();
        ChatMediaOpener::installMaker(nullptr);
        MLImagePickerWrapper::installMaker(nullptr);
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
    }

    // Can be called repeatedly in one test. The old view goes before the old stack it displays,
    // and the server's group is set before the controller is built from it.
    GroupTalkController* open(const GroupEntityPtr& group) {
        h.reset();
        stack.nav.reset();
        groups->server = group;
        source = std::make_shared<talktest::FakeDialogSource>(calls, kMe);
        source->stored = sampleConversation();
        ChatScreenDependencies deps;
        deps.dialog = Dialog::groupDialog(kGid, group->g_name);
        deps.source = source;
        deps.timers = clock;
        deps.keyboard = &keyboard;
        screen = new GroupTalkController(kGid, group->g_name, std::move(deps), services, groups, clock);
        stack.window = &window;
        stack.timers = clock;
        stack.show(screen);
        h = std::make_unique<QmlHarness>();
        EXPECT_TRUE(loadNavigationView(*h, stack.nav.get())) << h->warnings().join('\n').toStdString();
        // Work queued while the screen was loading runs first; settling afterwards lets the items
        // take over its results.
        drainMainQueue();
        h->settle();
        return screen;
    }
    QQuickItem* item(const QString& name) {
        QQuickItem* found = h->find(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // A missing item counts as hidden, so EXPECT_FALSE(shown(...)) holds both for an item that was
    // not created and for one that is invisible. item() instead records a failure when nothing is
    // found.
    bool shown(const QString& name) {
        QQuickItem* found = h->find(name);
        return found && found->isVisible();
    }
    // Sets the text without key events, so the change has to be announced to the toolbar by hand.
    void type(const QString& text) {
        screen->composer()->setText(text);
        screen->inputToolbar()->contentView()->textViewDidChange(true);
        h->settle();
    }
    void grab(const QString& name, const QString& language) {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        EXPECT_TRUE(h->grabToFile(QStringLiteral(SCREENSHOT_DIR "/group-chat-%1-%2.png").arg(name, language)));
    }

    // Declared first because the window and the group services take it in their initialisers. One
    // clock drives the countdown, the toast and the screen, so advance() moves them together.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    ScopedDataDir dataDir;
    UIWindow window{clock};
    ScreenStack stack;
    // One log shared by all the fakes, which lets a test check what reached the services by
    // prefix.
    std::shared_ptr<talktest::Calls> calls = std::make_shared<talktest::Calls>();
    std::shared_ptr<talktest::FakeTalkServices> services = std::make_shared<talktest::FakeTalkServices>(calls);
    std::shared_ptr<talktest::FakeGroupTalkServices> groups = std::make_shared<talktest::FakeGroupTalkServices>(calls, clock);
    std::shared_ptr<talktest::FakeDialogSource> source;
    ManualKeyboardSource keyboard;
    GroupTalkController* screen = nullptr;
    std::unique_ptr<QmlHarness> h;
};

TEST_F(GroupTalkView, TheNoticeLineTheCoverAndTheCountdownThroughTheItems) {
    auto g = hikingGroup();
    open(g);
    EXPECT_TRUE(shown(QStringLiteral("groupNoticeBar")));
    EXPECT_TRUE(shown(QStringLiteral("noticeLabel")));
    EXPECT_FALSE(shown(QStringLiteral("noticeMarquee")));
    EXPECT_TRUE(shown(QStringLiteral("groupCertMark")));
    EXPECT_EQ(item(QStringLiteral("groupTitle"))->property("text").toString(), g->g_name);
    EXPECT_FALSE(shown(QStringLiteral("groupMutedCover")));

    // The sample notice of 14 characters fits the label, while 27 characters switch to the
    // marquee. The test pins these two lengths, not the exact limit between them.
    g->g_notice = QString(27, QChar(u'告'));  // not-ui-text: sample data
    screen->groupMuted();
    h->settle();
    EXPECT_TRUE(shown(QStringLiteral("noticeMarquee")));
    g->g_notice.clear();
    screen->groupMuted();
    h->settle();
    EXPECT_FALSE(shown(QStringLiteral("groupNoticeBar")));

    // The flag reads the other way round from its name: false puts the cover up, and true further
    // down takes it away.
    g->groupBannedState = false;
    screen->groupMuted();
    h->settle();
    EXPECT_TRUE(shown(QStringLiteral("groupMutedCover")));
    EXPECT_EQ(item(QStringLiteral("groupMutedCoverText"))->property("text").toString(), QStringLiteral("全员禁言"));
    EXPECT_TRUE(shown(QStringLiteral("groupMutedBlocker")));
    // The click's result is left unchecked because the blocker lies over the bar. What counts is
    // that the bottom box state stays 0.
    h->click(QStringLiteral("moreButton"));
    h->settle();
    EXPECT_EQ(screen->bottomBoxContentViewState(), 0);

    g->groupBannedState = true;
    // The interval is a string in seconds: "30" gives a first title of 30s.
    g->delaySendMsgPermission = QStringLiteral("30");
    screen->groupMuted();
    h->settle();
    EXPECT_FALSE(shown(QStringLiteral("groupMutedBlocker")));
    type(QStringLiteral("hello"));
    EXPECT_TRUE(h->click(QStringLiteral("sendButton")));
    drainMainQueue();
    h->settle();
    EXPECT_EQ(calls->startingWith(QStringLiteral("sendText:")), QStringList{QStringLiteral("sendText:hello||")});
    // The first send started the wait. New text is typed before looking for the countdown, which
    // takes the send button's place.
    type(QStringLiteral("again"));
    EXPECT_TRUE(shown(QStringLiteral("slowSendButton")));
    EXPECT_EQ(item(QStringLiteral("slowSendTitle"))->property("text").toString(), QStringLiteral("30s"));
    EXPECT_TRUE(shown(QStringLiteral("slowDim_moreButton")));
    EXPECT_DOUBLE_EQ(item(QStringLiteral("slowDim_moreButton"))->opacity(), 0.5);
    clock->advance(3000);
    h->settle();
    EXPECT_EQ(item(QStringLiteral("slowSendTitle"))->property("text").toString(), QStringLiteral("27s"));
    // Both clicks land on existing items, yet the panel stays closed and the log still holds one
    // send. The slow button answers with a toast carrying the seconds left, 30 - 3 = 27.
    EXPECT_TRUE(h->click(QStringLiteral("slowSendButton")));
    EXPECT_TRUE(h->click(QStringLiteral("moreButton")));
    h->settle();
    EXPECT_EQ(screen->bottomBoxContentViewState(), 0);
    EXPECT_EQ(calls->startingWith(QStringLiteral("sendText:")).size(), 1);
    EXPECT_EQ(screen->screenToast(), QStringLiteral("慢速模式已启用，您可以在27秒发送下一条消息"));
    EXPECT_TRUE(shown(QStringLiteral("screenToast")));
    // 3000 + 27000 ms make up the full 30 seconds, so the countdown and the dimming must both be
    // gone.
    clock->advance(27000);
    h->settle();
    EXPECT_FALSE(shown(QStringLiteral("slowSendButton")));
    EXPECT_FALSE(shown(QStringLiteral("slowDim_moreButton")));
    EXPECT_EQ(h->warnings(), QStringList());
}

TEST_F(GroupTalkView, TheWebMenuEntryShowsItsPictureInTheMorePanel) {
    open(hikingGroup());
    screen->toggleBottomBoxWith(3);
    h->settle();
    // Opening the panel may queue work for the picture, so the queue is drained between two
    // settles before the image status is read.
    drainMainQueue();
    h->settle();
    QQuickItem* icon = item(QStringLiteral("webMenuIcon"));
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->property("status").toInt(), 1);  // Image.Ready
    EXPECT_EQ(h->warnings(), QStringList());
}

TEST_F(GroupTalkView, Screenshots) {
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        MLXLanguageManager::setUserLanguage(language);
        // The clock and the data directory last for both languages, and the first round leaves its
        // wait after 4 of 30 seconds. Without this removal the second round would begin inside
        // that wait.
        UserDefaults::remove(SlowMode::storeKey(kGid, kMe));
        auto g = hikingGroup();
        open(g);
        screen->toggleBottomBoxWith(3);
        h->settle();
        drainMainQueue();
        h->settle();
        grab(QStringLiteral("notice-more"), language);

        screen->hideBottomBox();
        // This is the mute of a single member, whereas the first test uses the one for the whole
        // group. Here too false means muted.
        g->memberBannedState = false;
        screen->groupMuted();
        h->settle();
        grab(QStringLiteral("muted"), language);

        g->memberBannedState = true;
        g->delaySendMsgPermission = QStringLiteral("30");
        screen->groupMuted();
        type(QStringLiteral("Okay"));
        screen->sendMessage();
        drainMainQueue();
        // Four seconds into the 30 second wait, so the picture shows 26s on the button.
        clock->advance(4000);
        type(QStringLiteral("See you there"));
        grab(QStringLiteral("countdown"), language);
        EXPECT_EQ(h->warnings(), QStringList()) << language.toStdString();
    }
}

}  // namespace

}  // namespace test_group_talk_screen_view
