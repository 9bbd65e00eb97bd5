/*
 * Runs the mass-send and chat-record screens against three fakes that hold their completions, so a
 * test can answer requests late, out of order or with a failure. A test calls showOpener(), then
 * open() with a route; for the mass-send chooser it also calls settle() before reading the friend
 * rows. textMessage() and recordHit() build the history results that a test hands back through
 * `search`.
 */
#pragma once
// The mass-send and chat-record screens on a stack of the recording fakes: the engine's sends
// (FakeForwardService), the server request (FakeMassSendService) and the contacts' search service
// (FakeContactSearchService: roster, groups and the chat-record searches), a fake clock and the
// test's window. A root screen and a screen standing for the opener come first.

#include "FakeForwardService.h"
#include "FakeMassSendService.h"
#include "../contacts/FakeContactSearchService.h"

#include "chatextras/ChatExtrasScreens.h"
#include "chatextras/masssend/AllSendViewController.h"
#include "chatextras/masssend/FriendSendGroupMsgController.h"
#include "chatextras/masssend/QunSelectViewController.h"
#include "chatextras/records/ChatRecordDetailVC.h"
#include "chatextras/records/SearchChatRecordVC.h"
#include "contacts/ContactsScreens.h"
#include "contacts/picker/ContactMsgController.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "support/FakeClock.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <gtest/gtest.h>

namespace masssendtest {

// The type is the same for each message; only the id, conversation, text and time vary.
inline ChatMessagePtr textMessage(const QString& fp, const QString& gId, const QString& txt, qint64 time) {
    auto m = std::make_shared<ChatMessage>();
    m->fp = fp;
    m->gId = gId;
    m->txt = txt;
    m->time = time;
    m->msgType = 5;
    return m;
}

// A conversation hit as the history search gives it: `count` matches, the message itself only
// when there is one.
inline ChatRecordInfoPtr recordHit(const QString& target, bool group, int count, double date,
                                   const QString& loneText = QString()) {
    auto hit = std::make_shared<ChatRecordInfo>();
    hit->isGroup = group;
    hit->targetId = target;
    // A group's conversation id is its own id, while a friend's gets a prefix: "g1" stays "g1" and
    // "2002" becomes "1001_2002".
    hit->gId = group ? target : QStringLiteral("1001_") + target;
    hit->matchCount = count;
    hit->date = date;
    // loneText is used only for a count of 1. With a count of 3, `messages` stays empty and the
    // text is ignored. The lone message gets the hit's date cut to a whole number and an fp made
    // from the target, such as "fp-2002".
    if (count == 1)
        hit->messages = {textMessage(QStringLiteral("fp-") + target, hit->gId, loneText, static_cast<qint64>(date))};
    return hit;
}

class MassSendTest : public ::testing::Test {
public:
    // The contacts module is installed as well, because the mass-send chooser shows its friend
    // picker as a page. The services are registered before a test can open a screen.
    MassSendTest() {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        contacts::install();
        chatextras::install();
        stack.services.set<chatextras::ForwardService>(engine);
        stack.services.set<chatextras::MassSendService>(server);
        stack.services.set<contacts::ContactSearchService>(search);
        stack.window = &window;
        stack.timers = clock;
    }
    ~MassSendTest() override {
        // The screens go before the members they use, and the main queue is drained while those
        // members still exist.
        stack.nav.reset();
        testsupport::drainMainQueue();
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
    }

    // Call it before open(), which pushes onto the navigation stack set up here.
    void showOpener() {
        stack.show(new PlaceholderViewController(QStringLiteral("Root")));
        stack.nav->pushViewController(new PlaceholderViewController(QStringLiteral("Contacts")), false);
    }
    template <class Screen, class R>
    Screen* open(const typename R::Args& args) {
        // A route that gives another class fails the test and returns null, so callers should
        // check before using the screen.
        auto* screen = qobject_cast<Screen*>(ViewControllerFactory::open<R>(stack.nav.get(), args, false));
        EXPECT_TRUE(screen) << R::name << " opened a placeholder";
        testsupport::drainMainQueue();
        return screen;
    }
    // Lets the friend picker's sections through its throttle to the main thread.
    void settle(chatextras::AllSendViewController* chooser) {
        auto* friends = chooser ? qobject_cast<contacts::ContactMsgController*>(chooser->friendPage()) : nullptr;
        // A missing chooser or friend page ends this helper here, before `friends` is used. It
        // does not end the calling test, which goes on to its next line.
        ASSERT_TRUE(friends);
        // Fake time passes the throttle at once, but the rows may still be built on another
        // thread, so the next step waits in real time for up to 5000 ms. It needs at least one
        // row: with an empty roster the wait runs out and the test fails.
        clock->advanceSeconds(0.3);
        EXPECT_TRUE(testsupport::waitUntil([friends] { return friends->mainRows()->count() > 0; }, 5000));
    }
    // Lists the bottom screen first, starting with the two placeholders.
    QStringList stackNames() const {
        QStringList out;
        for (BaseViewController* s : stack.nav->viewControllers()) out << ViewControllerFactory::screenClassOf(s);
        return out;
    }

    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    ServiceRegistry::ScopedProviders providers;
    testsupport::ScopedDataDir dir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>(1'700'000'000'000);
    // Takes `clock`, so it must stay declared after it; `stack` follows in turn because it holds a
    // pointer to this window.
    UIWindow window{clock};
    testsupport::ScreenStack stack;
    std::shared_ptr<testsupport::FakeForwardService> engine = std::make_shared<testsupport::FakeForwardService>();
    std::shared_ptr<testsupport::FakeMassSendService> server = std::make_shared<testsupport::FakeMassSendService>();
    std::shared_ptr<testsupport::FakeContactSearchService> search =
        std::make_shared<testsupport::FakeContactSearchService>();
};

}  // namespace masssendtest
