// The friends tab, headless against the recording fakes: the sections, footer count, index and
// empty hint from the roster (through the 0.2 s throttle on a fake clock), live marks without
// regrouping, the request badge's texts, what each tap opens, the menu, forward mode (the card,
// cancel, send and the way back, never past the root); and the tab as PNGs in Chinese and English.
#include "contacts/ContactsScreens.h"

#include "contacts/tab/ContactViewController.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "shell/app/AppWindow.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "ui/QmlBridges.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickItem>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_contacts_tab {

namespace {

// Drives a ContactViewController on a test navigation stack whose contact service is a fake. A
// test sets or pipes in rosters, live marks and profiles, taps through the controller's methods,
// and then reads its state, the call log and the recorded routes. A roster reaches the rows by way
// of the throttle queue and the main queue, so rows are read after settle(tab), which drains both
// and moves the fake clock. The shared picture, the stored badge number and the language outlive a
// test, so the fixture resets them. The view tests show the same controllers in QML, send mouse
// events and save PNGs.
RosterElementEntityPtr friendOf(const QString& uid, const QString& nickname, const QString& remark = QString(),
                                int live = 0) {
    auto r = std::make_shared<RosterElementEntity>();
    r->user_uid = uid;
    r->nickname = nickname;
    r->buddyRemark = remark;
    r->gId = QStringLiteral("c-") + uid;
    r->liveStatus = live;
    return r;
}

// The demo roster: Chinese, Latin, digits, a diacritic, an emoji and a remark.
QList<RosterElementEntityPtr> demoRoster() {
    // Not in section order, so the grouping has work to do. Position matters to one test: index 8
    // is bob, who starts offline.
    return {friendOf("2001", "张伟", "", 1), friendOf("2002", "李娜"), friendOf("2003", "王芳", "", 1),
            friendOf("2004", "陈静"), friendOf("2005", "刘洋"), friendOf("2006", "曾小贤", "小贤"),
            friendOf("2007", "李雷"), friendOf("2008", "Alice", "", 1), friendOf("2009", "bob"),
            friendOf("2010", "Li Lei"), friendOf("2011", "123abc"), friendOf("2012", "Émile"),
            friendOf("2013", "😀 Joy")};
}

using testsupport::NoAnimations;

class ContactsTabTest : public ::testing::Test {
protected:
    ContactsTabTest() {
        // The expected texts are Chinese, so the language must not depend on the machine that runs
        // the tests.
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        // The header reads this number when it is built, so a value left behind would show up as a
        // badge.
        UserDefaults::remove(QStringLiteral("frendCount"));
        stack.window = &window;
        // The screens' timers run on the clock that settle() advances, so no test waits in real
        // time.
        stack.timers = clock;
        contacts::registerQmlTypes();
        Singleton::sharedSingleton().clear();
    }
    ~ContactsTabTest() override {
        // The screens go first, so none of them is alive while the shared state below is reset.
        stack.nav.reset();
        Singleton::sharedSingleton().clear();
        UserDefaults::remove(QStringLiteral("frendCount"));
        MLXLanguageManager::setUserLanguage(QString());
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
    }

    // The tab as the tab bar shows it, the roster published once it appears.
    ContactViewController* showTab(const QList<RosterElementEntityPtr>& roster) {
        // Must be set before the screen is shown, because appearing is what asks for the roster.
        stack.contacts->rosterList = roster;
        auto* tab = stack.show(new ContactViewController());
        // Without the tab this does not wait for the throttle queue, so tests that read the rows
        // call settle(tab) once more.
        settle();
        return tab;
    }
    // Forward mode: the tab pushed over `below` screens (the first the root).
    ContactViewController* pushForward(const QList<RosterElementEntityPtr>& roster, int below) {
        stack.contacts->rosterList = roster;
        stack.show(new PlaceholderViewController(QStringLiteral("Root")));
        // Starts at 1 because the root already counts as one screen. With below = 2 the stack is
        // Root, S1 and the forward screen, a depth of 3.
        for (int i = 1; i < below; ++i)
            stack.nav->pushViewController(new PlaceholderViewController(QStringLiteral("S%1").arg(i)), false);
        // The argument "1" is what puts the screen in forward mode.
        auto* screen = new ContactViewController(QStringLiteral("1"));
        stack.nav->pushViewController(screen, false);
        settle();
        return screen;
    }
    // Lets the sections through the throttle to the main thread.
    void settle(ContactViewController* tab = nullptr) {
        // One round may only carry a roster from the main queue into the throttle. The second
        // moves the clock past the wait and brings the result back to the main thread.
        for (int i = 0; i < 2; ++i) {
            // The tab may be null, or may not have its view model yet; then only the main queue
            // and the clock are served.
            if (tab && tab->viewModel()) tab->viewModel()->throttleQueue()->sync([] {});
            testsupport::drainMainQueue();
            // The constant is in seconds and the clock counts milliseconds: 0.2 becomes 200.
            clock->advance(ContactViewModel::kThrottleSeconds * 1000);
            if (tab && tab->viewModel()) tab->viewModel()->throttleQueue()->sync([] {});
            testsupport::drainMainQueue();
        }
    }
    static QString describe(const SectionList& sections) {
        QStringList parts;
        for (const SectionIndex& s : sections) {
            QStringList names;
            for (const auto& r : s.rosters()) names << r->tempName();
            parts << s.indexTitle() + QLatin1Char(':') + names.join(QLatin1Char(','));
        }
        return parts.join(QLatin1Char(';'));
    }
    static QStringList rowNames(ContactViewController* tab) {
        QStringList out;
        // The section is part of the text, as in "B/bob", so a row that lands under another letter
        // is noticed even if the order of names stays the same.
        for (const ContactRow& r : tab->rows()->rows()) out << r.section + QLatin1Char('/') + r.name;
        return out;
    }

    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    testsupport::ScopedDataDir dir;
    // Declared before the window, which takes it in its initialiser; members are built in this
    // order.
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>(1'700'000'000'000);
    UIWindow window{clock};
    testsupport::ScreenStack stack;
};

// ---- the list ----

TEST_F(ContactsTabTest, TheRosterShowsInLetterSectionsWithIndexAndCount) {
    auto nameless = friendOf("2099", "");
    QList<RosterElementEntityPtr> roster = demoRoster();
    roster << nameless;
    ContactViewController* tab = showTab(roster);
    settle(tab);
    EXPECT_EQ(tab->title(), QStringLiteral("通讯录"));
    // Chinese names under their pinyin letter, Latin names sorted with them; "#" holds the rest.
    EXPECT_TRUE(describe(tab->rostersSections())
                    .startsWith(QStringLiteral("A:Alice;B:bob;C:陈静;L:李雷,李娜,刘洋,Li Lei;W:王芳;X:小贤;Z:张伟;#:")))
        << describe(tab->rostersSections()).toStdString();
    // The letters, "#" last; Chinese names under their pinyin letter, Latin names with them.
    EXPECT_EQ(tab->indexTitles(), (QStringList{"A", "B", "C", "L", "W", "X", "Z", "#"}));
    const SectionList& s = tab->rostersSections();
    ASSERT_EQ(s.size(), 8);
    EXPECT_EQ(s.at(3).rosters().size(), 4);  // 李雷, 李娜, 刘洋, Li Lei
    EXPECT_EQ(s.at(5).rosters().first()->user_uid, QStringLiteral("2006"));  // 曾小贤 by the remark 小贤
    // The check above compares only the start of the text and leaves the order inside "#" open.
    // Here the size is checked: 123abc, Émile and 😀 Joy.
    EXPECT_EQ(s.last().rosters().size(), 3);
    // The nameless friend is in no section and counts in the footer.
    EXPECT_EQ(tab->countText(), QStringLiteral(" 14 个好友"));
    EXPECT_TRUE(tab->countVisible());
    EXPECT_FALSE(tab->emptyHintVisible());
    // The 13 named friends only; the footer says 14 because it counts the nameless one too.
    EXPECT_EQ(tab->rows()->count(), 13);
    // A, B and C have one row each, at 0 to 2, so L begins at row 3. A letter without a section
    // gives -1.
    EXPECT_EQ(tab->rowOfSection(QStringLiteral("L")), 3);
    EXPECT_EQ(tab->rowOfSection(QStringLiteral("Q")), -1);
}

TEST_F(ContactsTabTest, AnEmptyRosterShowsTheHintThatOpensTheFinder) {
    testsupport::RouteRecorder<Routes::FindFriend> screens;
    ContactViewController* tab = showTab({});
    settle(tab);
    EXPECT_TRUE(tab->rostersSections().isEmpty());
    EXPECT_TRUE(tab->indexTitles().isEmpty());
    EXPECT_FALSE(tab->countVisible());
    EXPECT_TRUE(tab->emptyHintVisible());
    // The tap is called on the controller directly; the route recorder counts the screen it opens.
    tab->fingerTappedLayoutTableEmptyHint();
    EXPECT_EQ(screens.count<Routes::FindFriend>(), 1u);
}

TEST_F(ContactsTabTest, EveryAppearancePublishesTheRosterAgainAndABurstRegroupsOnce) {
    ContactViewController* tab = showTab({friendOf("1", "bob")});
    settle(tab);
    EXPECT_EQ(stack.log->callsOf(QStringLiteral("refreshRosterList")).size(), 1u);
    // A burst of rosters within 0.2 s: the rows show only the last.
    stack.contacts->rosterPipe.putNext({friendOf("1", "bob"), friendOf("2", "Alice")});
    stack.contacts->rosterPipe.putNext({friendOf("1", "bob"), friendOf("3", "陈静")});
    tab->viewModel()->throttleQueue()->sync([] {});
    testsupport::drainMainQueue();
    // The earlier list is more than 0.2 s old, yet the new ones are still held back: only a
    // subscriber's first list passes at once.
    EXPECT_EQ(rowNames(tab), (QStringList{"B/bob"}));
    clock->advance(200);
    // The order matters: the throttle queue hands the sections on first, then the main queue
    // applies them to the rows. Alice was only in the list that was replaced, so she never shows.
    tab->viewModel()->throttleQueue()->sync([] {});
    testsupport::drainMainQueue();
    EXPECT_EQ(rowNames(tab), (QStringList{"B/bob", "C/陈静"}));

    stack.nav->pushViewController(new PlaceholderViewController(QStringLiteral("Chat")), false);
    // Coming back on screen counts as an appearance, which makes the second refresh call.
    stack.nav->popViewControllerAnimated(false);
    EXPECT_EQ(stack.log->callsOf(QStringLiteral("refreshRosterList")).size(), 2u);
}

TEST_F(ContactsTabTest, AFriendGoingOnlineChangesItsMarkWithoutMovingARow) {
    const QList<RosterElementEntityPtr> roster = demoRoster();
    ContactViewController* tab = showTab(roster);
    settle(tab);
    const QStringList before = rowNames(tab);
    const int row = tab->rows()->indexOf(QStringLiteral("2009"));  // bob, offline
    ASSERT_GE(row, 0);
    EXPECT_FALSE(tab->rows()->at(row).online);
    int moves = 0;
    // Comparing the names before and after would miss a row that moved away and back, so the moves
    // are counted as well.
    QObject::connect(tab->rows(), &QAbstractItemModel::rowsMoved, tab, [&] { ++moves; });
    // The sections share this entity with the roster. Its status is set before the change is
    // announced, so both agree when the tab handles it.
    roster.at(8)->liveStatus = 1;
    stack.contacts->livePipe.putNext({{QStringLiteral("bob"), QStringLiteral("1"), QStringLiteral("2009")}});
    // The clock is not moved here: a live mark reaches its row without waiting for the throttle.
    testsupport::drainMainQueue();
    EXPECT_TRUE(tab->rows()->at(row).online);
    EXPECT_EQ(rowNames(tab), before);
    EXPECT_EQ(moves, 0);
}

// ---- the badge ----

TEST_F(ContactsTabTest, TheRequestBadgeTexts) {
    struct Case {
        const char* what;
        QVariant stored;        // "frendCount" when the header is built
        QVariant notification;  // then posted; invalid: none
        QString text;
        bool visible;
    };
    // The two sources are treated differently. A stored 120 is shown as it is, while a posted
    // number above 99 becomes "99+", and a negative or missing one becomes "0" with the badge
    // hidden. A stored 0 leaves the text empty.
    const Case cases[] = {
        {"nothing stored", QVariant(), QVariant(), QString(), false},
        {"a stored 120 shows as stored", qint64(120), QVariant(), QStringLiteral("120"), true},
        {"a stored 0", qint64(0), QVariant(), QString(), false},
        {"then 0: hidden", qint64(3), qint64(0), QStringLiteral("0"), false},
        {"then 5", qint64(0), qint64(5), QStringLiteral("5"), true},
        {"then 99", qint64(0), qint64(99), QStringLiteral("99"), true},
        {"then 100", qint64(0), qint64(100), QStringLiteral("99+"), true},
        {"then 120", qint64(7), qint64(120), QStringLiteral("99+"), true},
        {"then a negative number", qint64(7), qint64(-2), QStringLiteral("0"), false},
        {"then no number: 0", qint64(7), QVariant(QString()), QStringLiteral("0"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored.isValid())
            UserDefaults::setValue(QStringLiteral("frendCount"), c.stored);
        else
            UserDefaults::remove(QStringLiteral("frendCount"));
        // A new tab for each case, since the stored number is read only while the header is built.
        // The notification is posted after that, because the tab has to exist to receive it.
        ContactViewController* tab = showTab({});
        if (c.notification.isValid()) NotificationCenterFactory::addFrendNum_POST(c.notification);
        testsupport::drainMainQueue();
        EXPECT_EQ(tab->badgeText(), c.text);
        EXPECT_EQ(tab->badgeVisible(), c.visible);
    }
}

// ---- taps ----

TEST_F(ContactsTabTest, TapsOpenChatsProfilesRequestsGroupsSearchAndTheRemarkEditor) {
    testsupport::RouteRecorder<Routes::Chat, Routes::FriendInfo, Routes::Verifications, Routes::GroupList,
                               Routes::SearchContact>
        screens;
    ContactViewController* tab = showTab(demoRoster());
    settle(tab);
    const int bob = tab->rows()->indexOf(QStringLiteral("2009"));

    tab->selectRow(bob);
    ASSERT_EQ(screens.count<Routes::Chat>(), 1u);
    EXPECT_EQ(screens.last<Routes::Chat>().ree->user_uid, QStringLiteral("2009"));
    // A row beyond the list is ignored, so the count stays at the one chat opened above.
    tab->selectRow(999);  // no friend there
    EXPECT_EQ(screens.count<Routes::Chat>(), 1u);

    tab->clickNewFriendsAction();
    EXPECT_EQ(screens.count<Routes::Verifications>(), 1u);
    // Set to "1" first, so the check below proves that opening the groups from here turns
    // forwarding off.
    Singleton::sharedSingleton().setIsForward(QStringLiteral("1"));
    tab->clickGroupChatAtion();
    EXPECT_EQ(screens.count<Routes::GroupList>(), 1u);
    EXPECT_EQ(Singleton::sharedSingleton().isForward(), QStringLiteral("0"));
    tab->clickSearcAction();
    ASSERT_EQ(screens.count<Routes::SearchContact>(), 1u);
    EXPECT_EQ(screens.last<Routes::SearchContact>().isForward, QString());

    // The avatar: the profile from the server, then the information screen without a chat button.
    stack.contacts->holdProfile = true;
    // The fake holds its answer back, which leaves time to see the waiting toast. Calling
    // heldProfile() then delivers the profile, and the toast goes away.
    tab->tapAvatar(bob);
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("请稍候")});
    auto profile = friendOf("2009", "bob");
    stack.contacts->heldProfile(profile);
    EXPECT_TRUE(window.toast()->texts().isEmpty());
    ASSERT_EQ(screens.count<Routes::FriendInfo>(), 1u);
    // Compares pointers: the information screen gets the very entity the server answered with, not
    // the one in the roster.
    EXPECT_EQ(screens.last<Routes::FriendInfo>().datas, profile);
    EXPECT_FALSE(screens.last<Routes::FriendInfo>().canOpenChat);
    // A failed profile request opens nothing.
    stack.contacts->holdProfile = false;
    // A null profile is the failed answer. The waiting toast must go away in this case too.
    stack.contacts->profile = nullptr;
    tab->tapAvatar(bob);
    EXPECT_EQ(screens.count<Routes::FriendInfo>(), 1u);
    EXPECT_TRUE(window.toast()->texts().isEmpty());

    // The swipe offers "备注" and keeps the friend.
    const QVariantList actions = tab->swipeActions(bob);
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.first().toMap().value(QStringLiteral("title")).toString(), QStringLiteral("备注"));
    EXPECT_TRUE(tab->swipeActions(999).isEmpty());
}

TEST_F(ContactsTabTest, TheMenuSendsToFriendsOrFindsOne) {
    testsupport::RouteRecorder<Routes::AllSend, Routes::FindFriend> screens;
    ContactViewController* tab = showTab({});
    settle(tab);
    EXPECT_EQ(tab->menuItems().size(), 2);
    tab->doOpenMoreFunctions();
    EXPECT_TRUE(tab->menuOpen());
    // Menu items are chosen by number starting at 1: 1 sends to friends, 2 finds one. With an
    // empty roster the first only shows a toast.
    tab->chooseMenuItem(1);
    EXPECT_FALSE(tab->menuOpen());
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("您还没有好友")});
    EXPECT_EQ(screens.count<Routes::AllSend>(), 0u);
    tab->chooseMenuItem(2);
    EXPECT_EQ(screens.count<Routes::FindFriend>(), 1u);

    // With one friend in the roster the same item now opens its screen, so the refusal depends on
    // the present roster and not on the one the tab started with.
    stack.contacts->rosterPipe.putNext({friendOf("1", "bob")});
    settle(tab);
    tab->chooseMenuItem(1);
    EXPECT_EQ(screens.count<Routes::AllSend>(), 1u);
    // Leaving the screen closes an open menu.
    stack.nav->popToRootViewControllerAnimated(false);
    tab->doOpenMoreFunctions();
    stack.nav->pushViewController(new PlaceholderViewController(QStringLiteral("X")), false);
    EXPECT_FALSE(tab->menuOpen());
}

// ---- forward mode ----

TEST_F(ContactsTabTest, ForwardModeSendsThePictureAfterTheCardAndReturnsTwoScreensBack) {
    testsupport::RouteRecorder<Routes::SearchContact> screens;
    // The picture travels in the shared Singleton rather than through the screen's constructor,
    // and sendClick() reports the address and size found there.
    Singleton::sharedSingleton().setImgpath(QStringLiteral("http://127.0.0.1:1/p.jpg"));
    Singleton::sharedSingleton().setWidth(640);
    Singleton::sharedSingleton().setHeight(480);
    ContactViewController* screen = pushForward(demoRoster(), 2);  // Root, the picker, this
    settle(screen);
    EXPECT_TRUE(screen->forwardMode());
    EXPECT_TRUE(screen->hasBackButton());
    EXPECT_TRUE(screen->navigationItem()->rightItems().isEmpty());
    EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
    screen->clickSearcAction();
    ASSERT_EQ(screens.count<Routes::SearchContact>(), 1u);
    EXPECT_EQ(screens.last<Routes::SearchContact>().isForward, QStringLiteral("1"));
    // Takes the search screen off again, which leaves Root, S1 and this screen: the depth of 3
    // checked after the cancel.
    stack.nav->popViewControllerAnimated(false);

    const int alice = screen->rows()->indexOf(QStringLiteral("2008"));
    // "取消" closes the card and sends nothing.
    screen->selectRow(alice);
    EXPECT_TRUE(screen->cardOpen());
    EXPECT_EQ(screen->contactid(), QStringLiteral("2008"));
    // selectRow() keeps both the user id and the gId of the friend, and the send passes both on.
    EXPECT_EQ(screen->gid(), QStringLiteral("c-2008"));
    screen->cancelClick();
    EXPECT_FALSE(screen->cardOpen());
    EXPECT_TRUE(stack.log->callsOf(QStringLiteral("sendPictureToFriend")).isEmpty());
    EXPECT_EQ(stack.nav->depth(), 3);

    // "发送": one picture to that friend, then back to the screen that started the share.
    screen->selectRow(alice);
    screen->sendClick();
    const auto sent = stack.log->callsOf(QStringLiteral("sendPictureToFriend"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value("url").toString(), QStringLiteral("http://127.0.0.1:1/p.jpg"));
    EXPECT_EQ(sent.first().value("to").toString(), QStringLiteral("2008"));
    EXPECT_EQ(sent.first().value("gid").toString(), QStringLiteral("c-2008"));
    EXPECT_EQ(sent.first().value("width").toLongLong(), 640);
    EXPECT_EQ(sent.first().value("height").toLongLong(), 480);
    // The send removes this screen and the picker below it: from 3 to 1.
    EXPECT_EQ(stack.nav->depth(), 1);
    EXPECT_TRUE(stack.nav->topViewController()->isOnScreen());
}

TEST_F(ContactsTabTest, TheForwardSendNeverPopsPastTheRoot) {
    Singleton::sharedSingleton().setSharedPicture(QStringLiteral("http://127.0.0.1:1/p.jpg"));
    struct Case {
        int below;  // screens under the forward step
        int depthAfter;
    };
    // The depth before the send is below + 1, and two screens go, but the root stays: 2 becomes 1,
    // 3 becomes 1, and 5 becomes 3.
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{4, 3}}) {
        SCOPED_TRACE(c.below);
        ContactViewController* screen = pushForward({friendOf("1", "bob")}, c.below);
        settle(screen);
        screen->selectRow(0);
        screen->sendClick();
        EXPECT_EQ(stack.nav->depth(), c.depthAfter);
        EXPECT_TRUE(stack.nav->topViewController()->isOnScreen());
    }
    // A send without an open card sends nothing.
    ContactViewController* screen = pushForward({friendOf("1", "bob")}, 2);
    settle(screen);
    // The three sends of the loop are in the log, so it is emptied before checking that nothing
    // more is sent.
    stack.log->clear();
    screen->sendClick();
    EXPECT_TRUE(stack.log->callsOf(QStringLiteral("sendPictureToFriend")).isEmpty());
    EXPECT_EQ(stack.nav->depth(), 3);
    // Nor does a picture that is not on the server: a warning, and the list stays.
    Singleton::sharedSingleton().setSharedPicture(QStringLiteral("file:///tmp/local.jpg"), 10, 10);
    screen->selectRow(0);
    screen->sendClick();
    EXPECT_TRUE(stack.log->callsOf(QStringLiteral("sendPictureToFriend")).isEmpty());
    // The card closes although nothing was sent; the screen itself stays, so the depth remains 3.
    EXPECT_FALSE(screen->cardOpen());
    EXPECT_TRUE(window.toast()->texts().contains(QStringLiteral("图片尚未上传，无法转发")));
    EXPECT_EQ(stack.nav->depth(), 3);
    // The back button pops the screen alone.
    screen->backBtnPressed();
    // One screen only, from 3 to 2, where a send would have gone back two.
    EXPECT_EQ(stack.nav->depth(), 2);
}

TEST_F(ContactsTabTest, AvatarAddressesTakeOnlyPlainIds) {
    struct Case {
        const char* uid;
        bool hasAvatar;
    };
    // The id becomes part of an image address. One that holds a slash, a question mark or a space
    // would change that address, so its row gets no avatar at all; an empty id gets none either.
    const Case cases[] = {{"2001", true}, {"user_7-b", true}, {"../x", false}, {"a/b", false},
                          {"1?v=9&name=x", false}, {"", false}, {"x y", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        const ContactRow row = ContactRowModel::rowOf(QStringLiteral("A"), friendOf(c.uid, "Ann"));
        EXPECT_EQ(!row.avatar.isEmpty(), c.hasAvatar);
        if (c.hasAvatar) {
            // Only the start is compared, since the address may go on after the id.
            EXPECT_TRUE(row.avatar.startsWith(QStringLiteral("image://avatar/user/") + c.uid));
        }
    }
}

// ---- the views ----

class ContactsTabViews : public ContactsTabTest {
protected:
    void load(testsupport::QmlHarness& h) {
        // A failed ASSERT leaves only the function it stands in, so the calling test carries on
        // after a failed load.
        ASSERT_TRUE(testsupport::loadNavigationView(h, stack.nav.get()));
        EXPECT_EQ(h.warnings(), QStringList());
    }
    void shoot(testsupport::QmlHarness& h, const QString& name, const QString& language) {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        h.settle();
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/contacts-%1-%2.png").arg(name, language)));
        // Checked again after the picture is taken, because some bindings first run when an item
        // is shown or drawn.
        EXPECT_EQ(h.warnings(), QStringList()) << name.toStdString();
    }
    static QStringList texts(testsupport::QmlHarness& h, const QString& objectName) {
        QStringList out;
        // Hidden items stay in the tree and findAll() may return them, so a badge that is not
        // shown must not add its text.
        for (QQuickItem* item : h.findAll(objectName))
            if (item->isVisible()) out << item->property("text").toString();
        return out;
    }
    // A tap at a point of the window.
    static void tapAt(testsupport::QmlHarness& h, QPointF at) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // On release the event still names the left button as its cause, but the set of
            // buttons held down is already empty, as Qt reports it for a real click.
            QMouseEvent event(type, at, at, h.window().mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            // sendEvent() delivers before it returns, so the event can live on the stack.
            QGuiApplication::sendEvent(&h.window(), &event);
        }
        h.settle();
    }
};

TEST_F(ContactsTabViews, TheTabTheEmptyTabAndTheForwardCardInChineseAndEnglish) {
    // Without animations a grab shows the final state and not a menu or card halfway in.
    NoAnimations still;
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        // Set before the tab is built, so that texts made during construction are in this language
        // too.
        MLXLanguageManager::setUserLanguage(language);
        // Set in each pass, because the empty tab's block below removes it again.
        UserDefaults::setValue(QStringLiteral("frendCount"), 2);
        {
            // Each block has its own harness, so its view is gone before the next block shows
            // another screen.
            testsupport::QmlHarness h;
            ContactViewController* tab = showTab(demoRoster());
            settle(tab);
            load(h);
            EXPECT_EQ(texts(h, QStringLiteral("newFriendsBadgeText")), QStringList{QStringLiteral("2")});
            // value(0) gives an empty string when no count is visible, so the check fails instead
            // of reading past the list.
            EXPECT_EQ(texts(h, QStringLiteral("friendCount")).value(0),
                      language == QLatin1String("en") ? QStringLiteral(" 13 friends") : QStringLiteral(" 13 个好友"));
            // The letters A, B, C, L, W, X and Z, and "#".
            EXPECT_EQ(texts(h, QStringLiteral("sectionIndexLetter")).size(), 8);
            ASSERT_TRUE(h.find(QStringLiteral("contactsEmptyHint")));
            // The hint exists in the loaded view but is hidden, which is why it is looked up
            // before its visibility is checked.
            EXPECT_FALSE(h.find(QStringLiteral("contactsEmptyHint"))->isVisible());
            shoot(h, QStringLiteral("tab"), language);
            // The menu over the tab.
            tab->doOpenMoreFunctions();
            shoot(h, QStringLiteral("tab-menu"), language);
            // An open menu would lie over the tab and could take the tap meant for the avatar.
            tab->closeMenu();
            // A tap on a row's avatar asks for the profile.
            // The first row's avatar on screen (the list keeps rows beyond it too).
            QRectF first;
            // The order of findAll() is not relied on: the avatar with the smallest y in the scene
            // wins. A rectangle that is still null means that none has been found yet.
            for (QQuickItem* tap : h.findAll(QStringLiteral("contactAvatarTap"))) {
                const QRectF r = tap->mapRectToScene(QRectF(0, 0, tap->width(), tap->height()));
                if (first.isNull() || r.y() < first.y()) first = r;
            }
            ASSERT_FALSE(first.isNull());
            // Showing the tab has logged calls of its own; from here the log holds only what the
            // tap causes.
            stack.log->clear();
            tapAt(h, first.center());
            EXPECT_EQ(stack.log->callsOf(QStringLiteral("queryUserProfile")).size(), 1);
        }
        {
            testsupport::QmlHarness h;
            UserDefaults::remove(QStringLiteral("frendCount"));
            ContactViewController* tab = showTab({});
            settle(tab);
            load(h);
            ASSERT_TRUE(h.find(QStringLiteral("contactsEmptyHint")));
            EXPECT_TRUE(h.find(QStringLiteral("contactsEmptyHint"))->isVisible());
            EXPECT_FALSE(h.find(QStringLiteral("newFriendsBadge"))->isVisible());
            shoot(h, QStringLiteral("empty"), language);
        }
        {
            testsupport::QmlHarness h;
            QImage picture(320, 240, QImage::Format_RGB32);
            picture.fill(QColor(0x3D, 0x8A, 0xF7));
            // The lower third has another colour, so a picture drawn upside down or cut off can be
            // seen in the PNG.
            QPainter(&picture).fillRect(QRect(0, 160, 320, 80), QColor(0x2D, 0xB8, 0x4D));
            Singleton::sharedSingleton().setImgpath(QStringLiteral("memory:picture"));
            ScreenEnvironment env = stack.environment();
            ContactViewController* screen = pushForward(demoRoster(), 2);
            env.loadImage = [picture](const QString&, std::function<void(const QImage&)> done) { done(picture); };
            // The environment goes to the navigation after pushForward() has shown the stack, and
            // before selectRow() opens the card that needs the picture.
            stack.nav->setEnvironment(env);
            settle(screen);
            load(h);
            screen->selectRow(0);
            // The replaced loader calls done() at once, so the image is there without another
            // settle().
            EXPECT_TRUE(screen->cardImage().isValid());
            EXPECT_TRUE(h.find(QStringLiteral("cardPicture"))->property("hasImage").toBool());
            shoot(h, QStringLiteral("forward-card"), language);
            // The shade closes the card.
            tapAt(h, QPointF(300, 620));
            // The point tapped has to lie outside the card, on the shade around it; a change of
            // the card's size or place can make this check fail.
            EXPECT_FALSE(screen->cardOpen());
        }
    }
}

}  // namespace

}  // namespace test_contacts_tab
