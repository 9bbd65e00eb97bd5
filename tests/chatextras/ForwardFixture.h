/*
 * Opens the forward screens through their routes while the test controls time and the outcome of
 * sends. A test calls showOpener() first, then one of the open functions, which push onto the same
 * navigation stack. Each screen opened through openForward(), openContacts() or openGroups() gets
 * a confirmation that adds to `confirms`, and its sends wait in `engine` until the test reports
 * them. The builders at the top make the message to forward and the conversations, friends and
 * groups to choose from.
 */
#pragma once
// The forward screens on a stack of the recording fakes: a root screen, the screen that opened
// the forward (the chat), then the forward screens by their routes, with the recording engine
// (FakeForwardService) as the stack's ForwardService, a fake clock and the test's window.

#include "FakeForwardService.h"

#include "chatextras/ChatExtrasScreens.h"
#include "chatextras/forward/ForWardGroupController.h"
#include "chatextras/forward/ForWrodContactViewController.h"
#include "chatextras/forward/ForwardViewController.h"
#include "chatextras/forward/RecentContactViewController.h"
#include "engine/SessionsManager.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "storage/ChatKinds.h"
#include "support/FakeClock.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <gtest/gtest.h>

namespace forwardtest {

// Fills the text, media, size, duration, cover and file length whatever the type, so one builder
// serves each kind of send and only msgType decides which of them should be used.
inline ChatMessagePtr messageOf(quint64 msgType) {
    auto m = std::make_shared<ChatMessage>();
    m->msgType = msgType;
    m->fp = QStringLiteral("1700000000000-2002-iOS3");
    m->fid = QStringLiteral("2002");
    m->txt = QStringLiteral("转给你看看");
    m->media = QStringLiteral("http://files.test/download/abc/photo.jpg");
    m->width = 640;
    m->height = 480;
    m->mediaRuntime = 12;
    m->mediaAlbum = QStringLiteral("http://files.test/download/def/cover.jpg");
    m->mediaFileLength = 2048;
    return m;
}

// The default time equals the start of the fixture's fake clock, so an entry made without one is
// dated at the test's "now".
inline MessageDtoPtr entry(qint32 type, const QString& gid, const QString& tid, const QString& name, bool top = false,
                          qint64 time = 1'700'000'000'000) {
    auto d = std::make_shared<MessageDto>();
    d->type = type;
    d->gId = gid;
    d->tid = tid;
    d->name = name;
    d->isTop = top;
    d->time = time;
    return d;
}

// The conversation id is derived from the uid: friendOf("2002", ...) gets gId "1001_2002".
inline RosterElementEntityPtr friendOf(const QString& uid, const QString& nickname, int live = 0) {
    auto r = std::make_shared<RosterElementEntity>();
    r->user_uid = uid;
    r->nickname = nickname;
    r->gId = QStringLiteral("1001_") + uid;
    r->liveStatus = live;
    return r;
}

// myNickname is the user's own name inside the group; by default it is empty.
inline GroupEntityPtr groupOf(const QString& gid, const QString& name, const QString& myNickname = QString(),
                              bool mute = false) {
    auto g = std::make_shared<GroupEntity>();
    g->g_id = gid;
    g->g_name = name;
    g->nickname_ingroup = myNickname;
    g->mute = mute;
    return g;
}

class ForwardTest : public ::testing::Test {
public:
    ForwardTest() {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        chatextras::install();
        stack.services.set<chatextras::ForwardService>(engine);
        stack.window = &window;
        stack.timers = clock;
        // The singleton is shared by the whole process, so it is cleared here and again in the
        // destructor to keep one test's state out of the next.
        Singleton::sharedSingleton().clear();
    }
    ~ForwardTest() override {
        // The screens are destroyed while the window and the engine still exist. Draining comes
        // second, so that anything they queued for the main thread runs before the members it may
        // refer to are gone.
        stack.nav.reset();
        testsupport::drainMainQueue();
        Singleton::sharedSingleton().clear();
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
    }

    // Root, then the chat that opens the forward screen; the chat's confirmation counts its runs.
    void showOpener() {
        // Must run before the open functions, which use stack.nav. Both screens are put up without
        // waiting for an animation, so the stack is complete on return.
        stack.show(new PlaceholderViewController(QStringLiteral("Root")));
        opener = new PlaceholderViewController(QStringLiteral("Chat"));
        stack.nav->pushViewController(opener, false);
    }
    template <class Screen, class R>
    Screen* open(const typename R::Args& args) {
        // Returns null, with a recorded failure, if the route gave another class. The main queue
        // is drained so that work queued by the opening has run before the test looks at the
        // screen.
        auto* screen = qobject_cast<Screen*>(ViewControllerFactory::open<R>(stack.nav.get(), args, false));
        EXPECT_TRUE(screen) << R::name << " opened a placeholder";
        testsupport::drainMainQueue();
        return screen;
    }
    ForwardViewController* openForward(const ChatMessagePtr& m) {
        return open<ForwardViewController, Routes::Forward>({m, [this] { ++confirms; }});
    }
    ForWrodContactViewController* openContacts(const ChatMessagePtr& m, const QList<RosterElementEntityPtr>& roster) {
        // The roster is put in place before the route opens, so the screen finds it from the
        // start.
        stack.contacts->rosterList = roster;
        // This does not go through open(), because settle() below already drains the main queue
        // and also moves the clock past the throttle.
        auto* screen = qobject_cast<ForWrodContactViewController*>(
            ViewControllerFactory::open<Routes::ForwardContact>(stack.nav.get(), {m, confirmation()}, false));
        EXPECT_TRUE(screen);
        settle(screen);
        return screen;
    }
    ForWardGroupController* openGroups(const ChatMessagePtr& m) {
        return open<ForWardGroupController, Routes::ForwardGroup>({m, confirmation()});
    }
    std::shared_ptr<ForwardConfirmation> confirmation() {
        return std::make_shared<ForwardConfirmation>([this] { ++confirms; });
    }
    // Lets the contact picker's sections through the throttle to the main thread.
    void settle(ForWrodContactViewController* screen) {
        // Each round lets queued work finish, moves the clock one throttle interval and lets the
        // results through. The second round carries on whatever the first one set off on the main
        // thread.
        for (int i = 0; i < 2; ++i) {
            // The empty block works as a barrier: sync() returns only after the blocks queued
            // before it have run.
            if (screen && screen->viewModel()) screen->viewModel()->throttleQueue()->sync([] {});
            testsupport::drainMainQueue();
            // The constant is in seconds and the clock counts milliseconds, so an interval of 0.5
            // would advance it by 500.
            clock->advance(ContactViewModel::kThrottleSeconds * 1000);
            if (screen && screen->viewModel()) screen->viewModel()->throttleQueue()->sync([] {});
            testsupport::drainMainQueue();
        }
    }
    // Lists the bottom screen first, so the two placeholders from showOpener() come before the
    // forward screens.
    QStringList stackNames() const {
        QStringList out;
        for (BaseViewController* s : stack.nav->viewControllers()) out << ViewControllerFactory::screenClassOf(s);
        return out;
    }

    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    ServiceRegistry::ScopedProviders providers;
    testsupport::ScopedDataDir dir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>(1'700'000'000'000);
    // Must stay below `clock`, which its initializer uses: members are initialized in order of
    // declaration.
    UIWindow window{clock};
    // Declared after the window it points to, so it is destroyed before it.
    testsupport::ScreenStack stack;
    std::shared_ptr<testsupport::FakeForwardService> engine = std::make_shared<testsupport::FakeForwardService>();
    BaseViewController* opener = nullptr;
    int confirms = 0;
};

}  // namespace forwardtest
