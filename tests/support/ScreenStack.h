#pragma once
// A screen under test on a navigation stack whose environment holds one recording fake per shared
// area (all writing into one call log, so the order of their calls shows), the test's own
// services, the test's window and its timers:
//
//     testsupport::ScreenStack stack;
//     stack.groups->addGroup(QStringLiteral("g1"));
//     stack.services.set<groups::GroupService>(myFake);                  // a subsystem's own service
//     auto* screen = stack.show(new GroupNoticeViewController({group}));  // viewDidLoad, will/did appear
//     EXPECT_EQ(stack.log->callsOf(QStringLiteral("submitMuteInfo")).size(), 1);
//
// An area set to null before the stack is made stands for one the screen does not get.
// Header only: the test links the shell.

#include "shell/navigation/NavigationController.h"
#include "shell/services/ServiceRegistry.h"
#include "support/CallLog.h"
#include "support/FakeContactsService.h"
#include "support/FakeConversationsService.h"
#include "support/FakeDiscoverService.h"
#include "support/FakeGroupsService.h"
#include "support/FakeMomentsService.h"
#include "support/FakeProfileService.h"
#include "support/FakeWalletService.h"

#include <memory>

namespace testsupport {

class ScreenStack {
public:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<FakeConversationsService> conversations = fake<FakeConversationsService>();
    std::shared_ptr<FakeContactsService> contacts = fake<FakeContactsService>();
    std::shared_ptr<FakeGroupsService> groups = fake<FakeGroupsService>();
    std::shared_ptr<FakeProfileService> profile = fake<FakeProfileService>();
    std::shared_ptr<FakeDiscoverService> discover = fake<FakeDiscoverService>();
    std::shared_ptr<FakeWalletService> wallet = fake<FakeWalletService>();
    std::shared_ptr<FakeMomentsService> moments = fake<FakeMomentsService>();
    // Services besides the shared areas' fakes (a subsystem's own, a platform part), by interface.
    ServiceRegistry services;
    // Null: the key window and the default timers.
    UIWindow* window = nullptr;
    std::shared_ptr<TimerFactory> timers;
    // Null: pictures by address from the memory cache, else downloaded.
    ImageLoader loadImage;

    // The fakes and `services` as a stack's registry (a shared area's service set in `services`
    // takes the fake's place).
    std::shared_ptr<ServiceRegistry> registry() const {
        auto r = std::make_shared<ServiceRegistry>(services);
        // A shared area's real service set in `services` (a live test) stays; the fake otherwise.
        const auto fill = [&r]<class T>(const std::shared_ptr<T>& fake) {
            if (!r->get<T>()) r->set<T>(fake);
        };
        fill(std::static_pointer_cast<ConversationsService>(conversations));
        fill(std::static_pointer_cast<ContactsService>(contacts));
        fill(std::static_pointer_cast<GroupsService>(groups));
        fill(std::static_pointer_cast<ProfileService>(profile));
        fill(std::static_pointer_cast<DiscoverService>(discover));
        fill(std::static_pointer_cast<WalletService>(wallet));
        fill(std::static_pointer_cast<MomentsService>(moments));
        return r;
    }
    ScreenEnvironment environment() const {
        ScreenEnvironment env;
        env.window = window;
        env.timers = timers;
        env.loadImage = loadImage;
        env.services = registry();
        return env;
    }

    // The screen as the root of a new stack with the environment, not shown yet (replacing the
    // previous stack, whose screens go with it).
    template <class Screen>
    Screen* build(Screen* screen) {
        nav.reset();
        nav = std::make_unique<NavigationController>(screen);
        nav->setEnvironment(environment());
        return screen;
    }
    // The same, shown as a window shows its root.
    template <class Screen>
    Screen* show(Screen* screen) {
        build(screen);
        nav->setShown(true);
        return screen;
    }
    // The same, loaded (viewDidLoad) without coming on screen, as the tab bar loads a tab's root.
    template <class Screen>
    Screen* load(Screen* screen) {
        build(screen);
        nav->loadVisibleScreen();
        return screen;
    }

    std::unique_ptr<NavigationController> nav;

private:
    template <class Fake>
    std::shared_ptr<Fake> fake() {
        auto f = std::make_shared<Fake>();
        f->log = log;
        return f;
    }
};

}  // namespace testsupport
