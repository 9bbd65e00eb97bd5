// The views of the contact search, the result list, the blacklist, the friend picker and the
// keyword result table as the navigation stack shows them, in Chinese and in English: each loads
// without a QML warning, binds to its screen, answers its taps and is written as a screenshot.
#include "FakeContactSearchService.h"

#include "contacts/ContactsScreens.h"
#include "contacts/blacklist/BlacklistViewController.h"
#include "contacts/picker/ContactMsgController.h"
#include "contacts/search/FindKeywordTable.h"
#include "contacts/search/SearchContactMoreVC.h"
#include "contacts/search/SearchContactViewController.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/app/AppWindow.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "support/QmlNavigation.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "ui/QmlBridges.h"
#include "ui/UIWindow.h"

#include <QDir>
#include <QQuickItem>
#include <functional>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_contact_search_views {

using namespace contacts;
using testsupport::FakeContactSearchService;

namespace {

using testsupport::NoAnimations;

// Shows each screen in a real view on a navigation stack, with the fake service behind it and a
// clock moved by hand. Every test gets a new set of all of them.
class ContactSearchViews : public ::testing::Test {
protected:
    ContactSearchViews() {
        // The QML types have to be known before the first view that uses them is loaded.
        contacts::registerQmlTypes();
        // Fixes the system language, so the texts don't depend on the machine that runs the tests.
        // The destructor undoes it.
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        stack.window = &window;
        stack.timers = clock;
        // The tests below count on these names: zhang finds four entries, 张 finds three, and the
        // picker and the keyword table list all six friends.
        service->addFriend("2001", QStringLiteral("张伟"));
        service->addFriend("2002", QStringLiteral("Lily Zhang"), QStringLiteral("同事小张"));
        service->addFriend("2003", QStringLiteral("王芳"));
        service->addFriend("2004", QStringLiteral("赵敏"));
        service->addFriend("2005", QStringLiteral("Alice"));
        service->addFriend("2006", QStringLiteral("陈静"));
        service->addGroup("g1", QStringLiteral("张家亲友群"));
        service->addGroup("g2", QStringLiteral("Zhang Family"));
    }
    ~ContactSearchViews() override {
        // The screens go first, while the window, the clock and the service still exist, and
        // before the language changes under them.
        stack.nav.reset();
        MLXLanguageManager::resetSystemLanguage();
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
    }

    // The screen pushed over a root; the navigation view loaded.
    template <class Screen>
    Screen* open(Screen* screen, testsupport::QmlHarness& h) {
        // The root gives the screen a place to return to: the depth is 2 while it is open and 1
        // after it has closed.
        stack.show(new PlaceholderViewController(QStringLiteral("ContactViewController"), true));
        stack.nav->pushViewController(screen, false);
        EXPECT_TRUE(testsupport::loadNavigationView(h, stack.nav.get()));
        return screen;
    }
    void shoot(testsupport::QmlHarness& h, const QString& name, const QString& language) {
        // Makes the folder if needed; one that is there already does no harm.
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        h.settle();
        (void)h.grab();  // lays out the lists' new rows
        // The avatars come from the provider on a thread: wait until each has its picture.
        EXPECT_TRUE(testsupport::waitUntil(
            [&h] {
                h.settle();
                // Hidden pictures are passed over, as they may have nothing to load. Any status
                // but Loading ends the wait, so a picture that failed doesn't use up the five
                // seconds.
                for (QQuickItem* picture : h.findAll(QStringLiteral("avatarPicture")))
                    if (picture->isVisible() && picture->property("status").toInt() == 2) return false;  // Loading
                return true;
            },
            5000));
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/contacts-%1-%2.png").arg(name, language)));
        // Checked after the picture is taken, so warnings from rows laid out late are caught too.
        EXPECT_EQ(h.warnings(), QStringList()) << name.toStdString();
    }
    static void type(testsupport::QmlHarness& h, const QString& text) {
        QQuickItem* field = h.find(QStringLiteral("searchField"));
        // ASSERT leaves this function only; the calling test goes on and fails at its next check.
        ASSERT_NE(field, nullptr);
        // Sets the property instead of sending keys. The view has to pass the change on to its
        // screen, which is the binding under test.
        field->setProperty("text", text);
        h.settle();
    }
    void inBothLanguages(const std::function<void(const QString& language)>& check) {
        for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
            // Set before `check` builds its harness and screen, so both start in this language.
            // The service is the same in both passes, so whatever a check changes in it is still
            // there in the second.
            MLXLanguageManager::setUserLanguage(language);
            check(language);
        }
    }

    // The order matters, as members are destroyed from the last to the first. The window needs the
    // clock when it is built, and the stack holds a plain pointer to the window, so it has to go
    // before it.
    testsupport::ScopedDataDir dir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    UIWindow window{clock};
    testsupport::ScreenStack stack;
    std::shared_ptr<FakeContactSearchService> service = std::make_shared<FakeContactSearchService>();
};

TEST_F(ContactSearchViews, SearchResults) {
    // Kept until the end of the test, so a screenshot shows the final state and not a moment on
    // the way there.
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(new SearchContactViewController({}, service), h);
        // The list is in the view from the start and merely hidden, so it can be found before
        // anything is typed.
        EXPECT_FALSE(h.find(QStringLiteral("searchResults"))->isVisible());
        type(h, QStringLiteral("zhang"));
        EXPECT_TRUE(h.find(QStringLiteral("searchResults"))->isVisible());
        EXPECT_EQ(screen->rows()->count(), 4);  // 张伟, Lily Zhang (as 同事小张), 张家亲友群, Zhang Family
        shoot(h, QStringLiteral("search"), language);
        type(h, QString());
        EXPECT_FALSE(h.find(QStringLiteral("searchResults"))->isVisible());
    });
}

TEST_F(ContactSearchViews, ForwardCard) {
    NoAnimations still;
    Singleton::sharedSingleton().setImgpath(QStringLiteral("http://127.0.0.1:1/none.jpg"));
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(new SearchContactViewController({QStringLiteral("1"), {}}, service), h);
        type(h, QStringLiteral("王"));
        // 王 matches one entry here, the friend 王芳, so row 0 is the tap that opens the card.
        screen->selectRow(0);
        h.settle();
        EXPECT_TRUE(screen->cardOpen());
        shoot(h, QStringLiteral("search-forward"), language);
        screen->cancelClick();
    });
    // The Singleton outlives the test, and a later one in the same process would find this picture
    // still set.
    Singleton::sharedSingleton().clear();
}

// Builds a hit with its messages in the order of `texts`. They get no fp, since no test here opens
// a chat at a message.
ChatRecordInfoPtr recordHit(const QString& target, double date, const QStringList& texts, bool group = false) {
    auto hit = std::make_shared<ChatRecordInfo>();
    hit->isGroup = group;
    hit->targetId = target;
    hit->gId = group ? target : QStringLiteral("1001_") + target;
    hit->date = date;
    for (const QString& t : texts) {
        auto m = std::make_shared<ChatMessage>();
        m->txt = t;
        hit->messages.append(m);
    }
    return hit;
}

TEST_F(ContactSearchViews, ResultList) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        // The search text is given without hits, so the field shows it at once while the rows wait
        // for the submit.
        auto* screen = open(new SearchContactMoreVC({{}, 1, QStringLiteral("开会")}, service), h);
        EXPECT_EQ(h.find(QStringLiteral("searchField"))->property("text").toString(), QStringLiteral("开会"));
        screen->clickSubmit(QStringLiteral("开会"));
        // One hit with three messages and two with one each, so the screenshot holds the count
        // line beside quoted messages. The submit above must come first, as it sets this callback.
        service->pendingSearch({recordHit("2001", 100, {QStringLiteral("明天上午十点开会"), QStringLiteral("开会地点改了"),
                                                        QStringLiteral("开会别迟到")}),
                                recordHit("g1", 300, {QStringLiteral("周五晚上家庭开会，大家都来")}, true),
                                recordHit("2003", 200, {QStringLiteral("我在开会，晚点回你")})});
        h.settle();
        EXPECT_EQ(screen->rows()->count(), 3);
        shoot(h, QStringLiteral("search-more-records"), language);
        // Clicked in the view rather than called on the screen, to test that the button is wired
        // to it. It closes the list, so it comes after the screenshot.
        EXPECT_TRUE(h.click(QStringLiteral("moreCancel")));
        EXPECT_EQ(stack.nav->depth(), 1);
    });
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(new SearchContactMoreVC({{}, 0, {}}, service), h);
        screen->clickSubmit(QStringLiteral("张"));
        // 张伟, Lily Zhang by her remark 同事小张, and 张家亲友群. The Chinese character doesn't occur in
        // Zhang Family, so that group stays out.
        EXPECT_EQ(screen->rows()->count(), 3);
        shoot(h, QStringLiteral("search-more-contacts"), language);
    });
}

TEST_F(ContactSearchViews, BlacklistWithTicks) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(new BlacklistViewController(service), h);
        service->pendingFetch({QVariantMap{{"userUid", "3001"}, {"nickname", QStringLiteral("陈小黑")}},
                               QVariantMap{{"userUid", "3002"}, {"nickname", QStringLiteral("Spam Bot")}},
                               QVariantMap{{"userUid", "3003"}, {"nickname", QStringLiteral("推销员小刘")}}});
        h.settle();
        (void)h.grab();
        // Counts the rows the view has really made, which is why it is settled and grabbed first.
        EXPECT_EQ(h.findAll(QStringLiteral("blacklistRow")).size(), 3);
        EXPECT_TRUE(h.click(QStringLiteral("blacklistRow")));  // the last row (drawn on top)
        // Row 2 was ticked by the click in the view and row 0 is ticked on the screen, so the
        // flags checked next hold both ways.
        screen->chooseClick(0);
        EXPECT_EQ(screen->flag(), (QStringList{"1", "0", "1"}));
        shoot(h, QStringLiteral("blacklist"), language);
    });
}

TEST_F(ContactSearchViews, PickerWhileSearching) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(new ContactMsgController({}, service), h);
        // The rows are filled after a delay on the fake clock, so it is moved by hand. The wait
        // that follows runs on real time, up to five seconds.
        clock->advanceSeconds(0.3);
        ASSERT_TRUE(testsupport::waitUntil([screen] { return screen->mainRows()->count() == 6; }, 5000));
        h.settle();
        screen->selectMainRow(0);
        shoot(h, QStringLiteral("picker"), language);
        type(h, QStringLiteral("zhang"));
        EXPECT_TRUE(screen->isSearch());
        screen->selectSearchRow(0);
        h.settle();
        EXPECT_TRUE(h.find(QStringLiteral("pickerSearchList"))->isVisible());
        shoot(h, QStringLiteral("picker-search"), language);
        // Clicked while the search is still on, so the button has to work in that state too.
        EXPECT_TRUE(h.click(QStringLiteral("selectAllButton")));
        EXPECT_TRUE(screen->selectAll());
    });
}

TEST_F(ContactSearchViews, KeywordTableEmptyAndFilled) {
    NoAnimations still;
    // Four different rows come out of this: 2001 is online with unread messages, 2003 is online
    // without, 2004 is offline with 12, and the rest have neither. Set outside the loop, as both
    // languages share the service.
    service->roster.at(0)->liveStatus = 1;
    service->roster.at(2)->liveStatus = 1;
    service->unread.insert("2001", 3);
    service->unread.insert("2004", 12);
    inBothLanguages([&](const QString& language) {
        {
            // The inner block ends this harness before the next is made, so the view of the empty
            // table has gone when the filled one opens.
            testsupport::QmlHarness h;
            open(new FindKeywordViewController({}, service), h);
            EXPECT_TRUE(h.find(QStringLiteral("notData"))->isVisible());
            shoot(h, QStringLiteral("keyword-empty"), language);
        }
        testsupport::QmlHarness h;
        open(new FindKeywordViewController({service->roster}, service), h);
        EXPECT_FALSE(h.find(QStringLiteral("notData"))->isVisible());
        EXPECT_EQ(h.findAll(QStringLiteral("contactRow")).size(), 6);
        shoot(h, QStringLiteral("keyword"), language);
    });
}

}  // namespace

}  // namespace test_contact_search_views
