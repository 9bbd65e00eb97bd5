// The friend-request list, headless against the recording fakes: loading (the rows, the account's
// pending ids without duplicates, the conversation entry's summary, count and time in ms), the
// rows' texts, a processed requester's rows removed with the entry updated or cleared, the rows
// following the list only while shown, what a tap opens; and the list as PNGs.
#include "contacts/ContactsScreens.h"

#include "contacts/requests/FicatiViController.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/app/AppWindow.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ContactsRoutes.h"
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
#include <QQuickItem>
#include <gtest/gtest.h>

namespace {

// A pending request as the service hands it out. The default time is in milliseconds as text, the
// same instant as the fixture's clock, and an empty desc makes the row fall back to its invitation
// text.
RosterElementEntityPtr request(const QString& uid, const QString& nickname, const QString& desc = QString(),
                               const QString& time = QStringLiteral("1700000000000")) {
    auto r = std::make_shared<RosterElementEntity>();
    r->user_uid = uid;
    r->nickname = nickname;
    r->beDesc = desc;
    r->beTimestamp = time;
    return r;
}

class FriendRequestsTest : public ::testing::Test {
protected:
    // The language is fixed to Chinese because the tests compare literal Chinese titles and row
    // texts. The window and the fake timers are set before a test can push a screen on the stack.
    FriendRequestsTest() {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        stack.window = &window;
        stack.timers = clock;
        contacts::registerQmlTypes();
    }
    ~FriendRequestsTest() override {
        // The screens go first, while the window and the fakes they use still exist. After that
        // the language settings, which are static and would leak into other tests, are put back.
        stack.nav.reset();
        MLXLanguageManager::setUserLanguage(QString());
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
    }

    // The list pushed over a root, as "新的朋友" opens it.
    FicatiViController* open(const QList<RosterElementEntityPtr>& pending) {
        // The fake must hold the list before the push, as the tests read the rows straight after
        // open() without waiting.
        stack.contacts->pendingRequests = pending;
        stack.show(new PlaceholderViewController(QStringLiteral("Root")));
        auto* screen = new FicatiViController();
        stack.nav->pushViewController(screen, false);
        return screen;
    }
    // Joins each row as "title|content", so one comparison covers the order, the number and the
    // texts of the rows.
    static QStringList titles(FicatiViController* screen) {
        QStringList out;
        for (const FicatRow& r : screen->rows()->rows()) out << r.title + QLatin1Char('|') + r.content;
        return out;
    }

    // Starts from an empty route table; a test that follows a tap installs a recorder for the
    // route it expects.
    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    testsupport::ScopedDataDir dir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>(1'700'000'000'000);
    // The order of these members matters: the window is built from the clock above it, and the
    // stack, which points to the window, is declared after it and so destroyed before it.
    UIWindow window{clock};
    testsupport::ScreenStack stack;
};

TEST_F(FriendRequestsTest, LoadingFillsTheRowsThePendingIdsAndTheConversationEntry) {
    struct Case {
        const char* what;
        QList<RosterElementEntityPtr> pending;
        QString summary;  // empty: the entry is cleared
        qint64 count;
        qint64 timeMs;
        QStringList ids;
    };
    // Up to three names are joined with commas. Five requests give "A,B,C等5人": the first three
    // names, then the total. The count follows the rows and not the users, so Kim's two requests
    // count 2 while the ids hold a single "9".
    const Case cases[] = {
        {"none", {}, QString(), 0, 0, {}},
        {"one", {request("7", "Amy", "hi")}, QStringLiteral("Amy"), 1, 1700000000000, {"7"}},
        {"three", {request("1", "A"), request("2", "B"), request("3", "C")}, QStringLiteral("A,B,C"), 3, 1700000000000,
         {"1", "2", "3"}},
        {"five: three names, then how many",
         {request("1", "A"), request("2", "B"), request("3", "C"), request("4", "D"), request("5", "E")},
         QStringLiteral("A,B,C等5人"), 5, 1700000000000, {"1", "2", "3", "4", "5"}},
        {"seconds are made milliseconds", {request("8", "Sam", "", QStringLiteral("1700000000"))}, QStringLiteral("Sam"),
         1, 1700000000000, {"8"}},
        {"two requests of one user: two rows, one id", {request("9", "Kim", "a"), request("9", "Kim", "b")},
         QStringLiteral("Kim,Kim"), 2, 1700000000000, {"9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake is shared by all the cases, so the ids are emptied for each. The stale "old"
        // entry shows that an empty list really clears the entry and that a filled one overwrites
        // it.
        stack.contacts->requestIds.clear();
        stack.contacts->entry = testsupport::FakeContactsService::Entry{QStringLiteral("old"), 1, 1};
        FicatiViController* screen = open(c.pending);
        EXPECT_EQ(screen->title(), QStringLiteral("加好友请求"));
        EXPECT_EQ(screen->rows()->count(), c.pending.size());
        EXPECT_EQ(screen->tableVisible(), !c.pending.isEmpty());
        EXPECT_EQ(screen->emptyHintVisible(), c.pending.isEmpty());
        EXPECT_EQ(stack.contacts->requestIds, c.ids);
        if (c.summary.isEmpty()) {
            EXPECT_FALSE(stack.contacts->entry.has_value());
        } else {
            ASSERT_TRUE(stack.contacts->entry.has_value());
            EXPECT_EQ(stack.contacts->entry->summary, c.summary);
            EXPECT_EQ(stack.contacts->entry->count, c.count);
            EXPECT_EQ(stack.contacts->entry->timeMs, c.timeMs);
        }
    }
}

TEST_F(FriendRequestsTest, LoadingTheSameRequestersTwiceKeepsTheirIdsOnce) {
    // "2" is already known, so the first load appends just "1" and the second adds nothing. The
    // existing order is kept, hence 2 before 1.
    stack.contacts->requestIds = {QStringLiteral("2")};
    open({request("1", "A"), request("2", "B")});
    open({request("1", "A"), request("2", "B")});
    EXPECT_EQ(stack.contacts->requestIds, (QStringList{"2", "1"}));
}

TEST_F(FriendRequestsTest, AFailedLoadChangesNothingAndShowsTheEmptyHint) {
    // A failed fetch is not the same as an empty list: both show the hint, but an empty list
    // clears the conversation entry, while a failure leaves it and records no ids.
    stack.contacts->fetchFails = true;
    stack.contacts->entry = testsupport::FakeContactsService::Entry{QStringLiteral("A"), 1, 1};
    FicatiViController* screen = open({request("1", "A")});
    EXPECT_EQ(screen->rows()->count(), 0);
    EXPECT_TRUE(screen->emptyHintVisible());
    EXPECT_TRUE(stack.contacts->entry.has_value());
    EXPECT_TRUE(stack.log->callsOf(QStringLiteral("addFriendRequestIds")).isEmpty());
}

TEST_F(FriendRequestsTest, RowsShowNameTextAndTime) {
    FicatiViController* screen = open({request("1", "Amy", "我是Amy"), request("2", "Bob")});
    // Bob sent no text, so his row's content is made from his nickname.
    EXPECT_EQ(titles(screen), (QStringList{"Amy|我是Amy", "Bob|Bob 邀请您成为好友"}));
    const FicatRow& row = screen->rows()->at(0);
    EXPECT_FALSE(row.date.isEmpty());
    EXPECT_TRUE(row.avatar.startsWith(QStringLiteral("image://avatar/user/1?")));
    // A requester id that is no plain id gets the placeholder.
    EXPECT_TRUE(FicatiViController::rowOf(request("../1", "X"), 0).avatar.isEmpty());
    // The same time in seconds and in milliseconds reads the same.
    EXPECT_EQ(FicatiViController::rowOf(request("1", "A", "", "1700000000"), 0).date,
              FicatiViController::rowOf(request("1", "A", "", "1700000000000"), 0).date);
    // The unit is told by size: 2000000000 is still read as seconds and multiplied by 1000, while
    // 2000000001 is taken to be milliseconds already. Text that is no number gives 0.
    EXPECT_EQ(FicatiViController::timeMsOf(QStringLiteral("2000000001")), 2000000001);
    EXPECT_EQ(FicatiViController::timeMsOf(QStringLiteral("2000000000")), 2000000000000);
    EXPECT_EQ(FicatiViController::timeMsOf(QStringLiteral("x")), 0);
}

TEST_F(FriendRequestsTest, AProcessedRequestersRowsGoAndTheEntryFollows) {
    // User 1 has two requests that are not next to each other, so the removal has to go through
    // the whole list. B's time is one second later than the rest, which shows below whose time the
    // entry takes.
    FicatiViController* screen =
        open({request("1", "A"), request("2", "B", "", "1700000001000"), request("1", "A", "again"), request("3", "C")});
    ASSERT_EQ(screen->rows()->count(), 4);

    NotificationCenterFactory::processCompleteFriendReq_POST(QStringLiteral("1"));
    // The notification's effects are read after the main queue has been drained; checks placed
    // before this could still see the old rows.
    testsupport::drainMainQueue();
    EXPECT_EQ(titles(screen), (QStringList{"B|B 邀请您成为好友", "C|C 邀请您成为好友"}));
    EXPECT_EQ(stack.contacts->requestIds, (QStringList{"2", "3"}));
    EXPECT_EQ(stack.log->callsOf(QStringLiteral("removeFriendRequestId")).size(), 2);  // once per row
    ASSERT_TRUE(stack.contacts->entry.has_value());
    // After a removal the summary is the first remaining name alone, unlike the joined names
    // written on loading. The count is the rows left, 2, and the time is that of B's request.
    EXPECT_EQ(stack.contacts->entry->summary, QStringLiteral("B"));
    EXPECT_EQ(stack.contacts->entry->count, 2);
    EXPECT_EQ(stack.contacts->entry->timeMs, 1700000001000);

    // Two notifications are posted before one drain, so each has to find its own row by uid; the
    // second leaves the list empty and thereby clears the entry.
    NotificationCenterFactory::processCompleteFriendReq_POST(QStringLiteral("2"));
    NotificationCenterFactory::processCompleteFriendReq_POST(QStringLiteral("3"));
    testsupport::drainMainQueue();
    EXPECT_EQ(screen->rows()->count(), 0);
    EXPECT_TRUE(screen->emptyHintVisible());
    EXPECT_FALSE(stack.contacts->entry.has_value());

    // Without an object: "无效数据", nothing changes.
    NotificationCenter::defaultCenter().post(NotificationCenterFactory::ProcessCompleteFriendReq);
    testsupport::drainMainQueue();
    // The exact list also shows that the valid notifications above raised no toast.
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("无效数据")});
}

TEST_F(FriendRequestsTest, RowsFollowTheListOnlyWhileShownAndATapOpensTheProcessing) {
    // Stands in for the processing screen: it records the route's parameters, so the test can see
    // which request a tap hands over.
    testsupport::RouteRecorder<Routes::FriendReqProcess> screens;
    FicatiViController* screen = open({request("1", "A"), request("2", "B")});
    screen->selectRow(1);
    ASSERT_EQ(screens.count<Routes::FriendReqProcess>(), 1u);
    EXPECT_EQ(screens.last<Routes::FriendReqProcess>().datas->user_uid, QStringLiteral("2"));
    // The processing screen covers the list: a processed request leaves the rows until it shows.
    NotificationCenterFactory::processCompleteFriendReq_POST(QStringLiteral("2"));
    testsupport::drainMainQueue();
    // The data shrinks at once while the rows stay as they were, so for a time the two disagree: 1
    // request, 2 rows. Popping the covering screen shows the list again and brings the rows in
    // line.
    EXPECT_EQ(screen->verificationDatas().count(), 1);
    EXPECT_EQ(screen->rows()->count(), 2);
    stack.nav->popViewControllerAnimated(false);
    EXPECT_EQ(titles(screen), QStringList{QStringLiteral("A|A 邀请您成为好友")});
    // An index past the end is ignored, so the recorder still holds the single earlier opening.
    screen->selectRow(7);  // no row there
    EXPECT_EQ(screens.count<Routes::FriendReqProcess>(), 1u);
}

TEST_F(FriendRequestsTest, TheListAndItsEmptyHintInChineseAndEnglish) {
    // The folder has to exist before a picture is saved into it.
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        // Set before the screen is made and loaded, so that its texts are in the language under
        // test.
        MLXLanguageManager::setUserLanguage(language);
        for (bool empty : {false, true}) {
            testsupport::QmlHarness h;
            open(empty ? QList<RosterElementEntityPtr>{}
                       : QList<RosterElementEntityPtr>{request("1", "Amy", "我是Amy，一起吃饭吧"), request("2", "李雷"),
                                                       request("3", "王芳", "", QStringLiteral("1600000000"))});
            ASSERT_TRUE(testsupport::loadNavigationView(h, stack.nav.get()));
            EXPECT_EQ(h.find(QStringLiteral("requestsEmptyHint"))->isVisible(), empty);
            EXPECT_EQ(h.findAll(QStringLiteral("requestRow")).size(), empty ? 0 : 3);
            // The language and the state form the name: the empty list in English goes to
            // contacts-requests-empty-en.png, the filled one to contacts-requests-en.png.
            EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/contacts-requests%1-%2.png")
                                         .arg(empty ? QStringLiteral("-empty") : QString(), language)));
            // A broken binding may leave the picture looking right, so QML warnings fail the test
            // as well.
            EXPECT_EQ(h.warnings(), QStringList());
        }
    }
}

}  // namespace
