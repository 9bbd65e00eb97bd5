// The messages tab of a signed-in demo user against the local server: the swipe actions (pin,
// mute, mark read, delete) and "一键已读" reach the server with their bodies, the mute state follows the reply, and the
// sign-in take-over shows its text for a second and signs out.
#include "ShellFixture.h"

#include "engine/NotificationCenterFactory.h"
#include "foundation/UserDefaults.h"
#include "shell/app/AppWindow.h"
#include "shell/app/ShellScreens.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ShellRoutes.h"
#include "shell/tabs/MainTabsViewController.h"
#include "shell/tabs/MessageViewController.h"
#include "support/QmlHarness.h"
#include "support/RouteRecorder.h"

#include <QDir>

namespace {

// Fixture for the tests against the local server. A test signs in with launchArchivedDemo1, drives
// the tab or the notification centre directly, and then looks at the app's own state or at what
// the server recorded.
class MessagesTabServerTest : public shelltest::ShellTest {
protected:
    // A member, so it is built before a test body launches the app and lasts until the fixture is
    // destroyed.
    testsupport::InstalledRoutes<Routes::Messages> routes{shell::install};

    // Null while there is no app or main controller, and also when the tab's root is of another
    // class, since qobject_cast then yields null. Callers assert the result before using it.
    MessageViewController* messagesTab() const {
        if (!app || !app->mainViewController()) return nullptr;
        return qobject_cast<MessageViewController*>(
            app->mainViewController()->tab(MainTabsViewController::kMessagesTab)->rootViewController());
    }

    // What the local server saw and kept for the user.
    QVariantMap conversationSettings(const QString& uid) {
        // Shared with the callback, so a reply that comes after the wait has given up still writes
        // to living storage. The empty optional means "no reply yet"; a failed request stores an
        // empty map, which ends the wait at once.
        auto out = std::make_shared<std::optional<QVariantMap>>();
        app->sharedContext()->httpHelper()->post_interface(
            QStringLiteral("api/dev/conversationSettings"), {{"userUid", uid}},
            [out](bool ok, const QVariant& o) { *out = ok ? o.toMap() : QVariantMap(); });
        EXPECT_TRUE(testsupport::waitUntil([out] { return out->has_value(); }));
        // After a wait that ran out there is no value, and the caller gets an empty map. The check
        // above is an EXPECT because gtest's ASSERT cannot be used in a function that returns a
        // value.
        return out->value_or(QVariantMap());
    }
    // The bodies that arrived under the path, in arrival order.
    static QList<QVariantMap> bodiesOf(const QVariantMap& settings, const QString& path) {
        // Keeps the order of the server's list, on which the test relies when it tells the two
        // clearUnread bodies apart by index.
        QList<QVariantMap> out;
        for (const QVariant& r : settings.value("requests").toList())
            if (r.toMap().value("path") == path) out << r.toMap().value("body").toMap();
        return out;
    }
};

TEST_F(MessagesTabServerTest, SwipeActionsAndMarkAllReadReachTheServer) {
    const QString me = launchArchivedDemo1();
    ASSERT_FALSE(me.isEmpty());
    MessageViewController* screen = messagesTab();
    ASSERT_TRUE(screen);
    const QString other = session(QStringLiteral("demo2")).first;
    const qint64 a = me.toLongLong(), b = other.toLongLong();
    auto dto = std::make_shared<MessageDto>();
    dto->type = 0;
    // The smaller id comes first, compared as numbers: 12 and 7 give "7_12" whichever of the two
    // users is signed in. Compared as text, "12" would come before "7".
    dto->gId = QStringLiteral("%1_%2").arg(qMin(a, b)).arg(qMax(a, b));
    dto->tid = other;
    dto->name = QStringLiteral("Demo Two");

    screen->updateCovnersationPin(*dto);
    screen->toggleMute(*dto);
    // The local mute state follows the completed request.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->account()->muteGIdRecords().contains(dto->gId); }));
    // This order matters below: the request for one conversation must be clear[0] and the one for
    // the whole list clear[1].
    screen->markRead(dto, 1);
    screen->markAllRead();
    screen->deleteConversation(dto);

    QVariantMap seen;
    // Five requests are due: one pin, one mute, two clearUnread and one cleanChatInfo. Every poll
    // asks the server again. The size checks per path below catch an action that was sent twice.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        seen = conversationSettings(me);
        return seen.value("requests").toList().size() >= 5;
    }));
    const auto pin = bodiesOf(seen, "api/msg/setPinInfo");
    ASSERT_EQ(pin.size(), 1);
    EXPECT_EQ(pin[0].value("userUid").toString(), me);
    EXPECT_EQ(pin[0].value("gId"), dto->gId);
    // toInt() would also turn the text "0" into 0, so the kind of the value needs a check of its
    // own.
    EXPECT_NE(pin[0].value("type").typeId(), QMetaType::QString);  // a number, not text
    EXPECT_EQ(pin[0].value("type").toInt(), 0);
    // Unlike type, the pin and mute flags travel as text.
    EXPECT_EQ(pin[0].value("pin"), QStringLiteral("true"));

    const auto mute = bodiesOf(seen, "api/msg/setMuteInfo");
    ASSERT_EQ(mute.size(), 1);
    EXPECT_EQ(mute[0].value("mute"), QStringLiteral("true"));
    EXPECT_EQ(mute[0].value("gId"), dto->gId);

    const auto clear = bodiesOf(seen, "api/msg/clearUnread");
    ASSERT_EQ(clear.size(), 2);
    EXPECT_EQ(clear[0].value("userUid").toString(), me);  // the one conversation
    EXPECT_EQ(clear[0].value("gId"), dto->gId);
    EXPECT_NE(clear[0].value("type").typeId(), QMetaType::QString);
    EXPECT_EQ(clear[0].value("type").toInt(), 0);
    EXPECT_EQ(clear[1].value("userUid").toString(), me);
    EXPECT_FALSE(clear[1].contains("gId"));  // every conversation of the user
    EXPECT_FALSE(clear[1].contains("type"));

    const auto clean = bodiesOf(seen, "api/msg/cleanChatInfo");
    ASSERT_EQ(clean.size(), 1);
    EXPECT_EQ(clean[0].value("gId"), dto->gId);
    EXPECT_EQ(clean[0].value("type").toInt(), 0);

    // value(0) of an empty list gives an invalid variant and so an empty map: a server that kept
    // nothing fails the checks below instead of crashing the test.
    const QVariantMap kept = seen.value("settings").toList().value(0).toMap();
    EXPECT_EQ(kept.value("gId"), dto->gId);
    EXPECT_TRUE(kept.value("pin").toBool());
    EXPECT_TRUE(kept.value("mute").toBool());
    // A missing time reads as 0, so a value above 0 shows that the server stored one.
    EXPECT_GT(kept.value("cleanedAt").toLongLong(), 0);
    EXPECT_GT(seen.value("readAllAt").toLongLong(), 0);
}

TEST_F(MessagesTabServerTest, TheTabInTheWindowHasItsBarButtons) {
    ASSERT_FALSE(launchArchivedDemo1().isEmpty());
    MessageViewController* screen = messagesTab();
    ASSERT_TRUE(screen);
    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    // Keeps the app's root on screen while it is in scope; visible() below depends on that.
    shell::RootAppearance onScreen(*app);
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("AppWindowView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("app"), QVariant::fromValue(app.get())}}));
    harness.settle();
    EXPECT_TRUE(screen->visible());
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    EXPECT_TRUE(harness.grabToFile(QStringLiteral(SCREENSHOT_DIR "/messages_tab_window.png")));

    ASSERT_TRUE(harness.click(QStringLiteral("searchButton")));
    NavigationController* nav = app->mainViewController()->tab(MainTabsViewController::kMessagesTab);
    // The button pushes the search screen on this tab's own stack, so it is found as the top of
    // that stack.
    EXPECT_EQ(ViewControllerFactory::screenClassOf(nav->topViewController()), QStringLiteral("SearchChatRecordVC"));
    EXPECT_FALSE(screen->visible());  // covered: it left the screen
    nav->popToRootViewControllerAnimated(false);
    harness.settle();
    EXPECT_TRUE(screen->visible());
    // Clicked after the return from the search screen, so this also shows that the root's buttons
    // are back in the bar.
    ASSERT_TRUE(harness.click(QStringLiteral("addButton")));
    EXPECT_TRUE(screen->menuOpen());
    EXPECT_EQ(harness.warnings(), QStringList());
}

TEST_F(MessagesTabServerTest, TakeOverShowsTheTextThenSignsOut) {
    ASSERT_FALSE(launchArchivedDemo1().isEmpty());
    ASSERT_TRUE(messagesTab());
    // The text is checked right after the post with no wait between them, so the tab has to handle
    // the notification within this call.
    NotificationCenter::defaultCenter().post(NotificationCenter::OTHERDEVICELOGINOUT, QStringLiteral("账号在其他设备登录"));
    EXPECT_TRUE(toast().texts().contains(QStringLiteral("账号在其他设备登录")));
    EXPECT_TRUE(app->account());
    // The test clock stands still until it is moved, so the toast's full time passes here without
    // real waiting.
    clock->advance(Toast::kTimedToastMs);
    EXPECT_FALSE(app->account());
    // The account is gone as soon as the timer fires, but the signed-in state ends with work that
    // waits in the main queue.
    testsupport::drainMainQueue();
    EXPECT_FALSE(app->signedIn());
}

TEST_F(MessagesTabServerTest, ATakeOverRecordedBeforeTheTabSignsOutAsTheTabIsBuilt) {
    // Must be set before the launch, because the tab looks for it while it is being built.
    UserDefaults::setValue(QStringLiteral("OTHERLOGINSTATUS"), true);
    launchArchivedDemo1();
    ASSERT_TRUE(app->signedIn());
    // Sign-out takes two rounds of the queue: the first drops the account, the second, below, ends
    // the signed-in state.
    testsupport::drainMainQueue();
    EXPECT_FALSE(app->account());
    EXPECT_TRUE(toast().texts().isEmpty());  // no text
    // The mark is used up. Left in place, it would sign the user out again at the next launch.
    EXPECT_FALSE(UserDefaults::contains(QStringLiteral("OTHERLOGINSTATUS")));
    testsupport::drainMainQueue();
    EXPECT_FALSE(app->signedIn());
}

}  // namespace
