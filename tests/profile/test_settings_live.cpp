// The settings screens against the local server: the switches change only after the server
// accepted the change, friend verification and the phone way decide what others can do, a
// suggestion is stored, and "版本更新" follows the app config's "versionStatus".
#include "ProfileFixture.h"

#include "foundation/UserDefaults.h"
#include "profile/AboutmlxViewController.h"
#include "profile/PrivacyViewController.h"
#include "server/ClientConfig.h"
#include "server/QX_HttpRestHelper.h"
#include "server/SharedContext.h"
#include "server/ToastWindow.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/DevUser.h"
#include "support/Wait.h"

using namespace profile;

namespace profiletest {
namespace {

using UserContext = testsupport::DevUser;
using Reply = testsupport::DevUser::Reply;

// Runs the settings screens against a seeded development server and judges a change by what
// another signed-in user can do afterwards. signIn() gives an account its own DevUser, serviceOf()
// turns one into the SettingsService a screen is built on, and post() asks the server directly
// with that user's token. The screens' requests are answered later, so a test waits for the
// screen's state to change before it asserts. The fixture installs the server's client config
// first, because signing in comes after it.
testsupport::DevServer& server() {
    testsupport::DevServer::Options o;
    o.seedDemo = true;
    return testsupport::suiteDevServer(o);
}

class SettingsLive : public ProfileTest {
protected:
    // Secrets go to memory, so the tests leave the machine's own store alone. Failures are
    // reported with EXPECT because a constructor cannot return early through ASSERT, and the
    // config is therefore tested once more before it is dereferenced.
    SettingsLive() {
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        const auto loaded = ClientConfig::load(server().clientConfigPath());
        EXPECT_TRUE(loaded.config.has_value()) << loaded.error.toStdString();
        if (loaded.config) ClientConfig::install(*loaded.config);
    }
    // The shared store outlives the fixture, so it is withdrawn before the next test sets its own.
    ~SettingsLive() override { SecretStore::setShared(nullptr); }

    static Reply post(UserContext& context, const QString& path, const QVariantMap& params) {
        return context.post(path, params);
    }
    std::unique_ptr<UserContext> signIn(const QString& account) { return UserContext::signIn(server(), account); }
    // The settings service of the context's user; `claimed` names another user in the bodies.
    static std::shared_ptr<SettingsService> serviceOf(UserContext& context, const QString& claimed = QString()) {
        // With `claimed` set, the requests still carry the context's token while their bodies name
        // somebody else, which is how a test provokes a refusal.
        const QString uid = claimed.isEmpty() ? context.user->userUidText() : claimed;
        SettingsService::Parts parts;
        // Only a pointer is handed over: the DevUser has to stay alive for as long as a screen
        // uses the service.
        parts.context = &context;
        // The uid is captured by value because this function has returned by the time the service
        // asks who is signed in.
        parts.me = [uid] {
            RosterElementEntity me;
            me.user_uid = uid;
            return me;
        };
        return SettingsService::over(std::move(parts));
    }
    // Asks with the context's own token, so the answer is the friendship as that user sees it.
    static bool areFriends(UserContext& context, const QString& uid) {
        const Reply list = post(context, QStringLiteral("api/auth/getFriendsList"), {});
        for (const QVariant& f : list.data.toList())
            if (f.toMap().value("userUid").toString() == uid) return true;
        return false;
    }
};

TEST_F(SettingsLive, WithVerificationOffARequestMakesAFriendAtOnce) {
    auto demo1 = signIn(QStringLiteral("demo1"));
    auto demo2 = signIn(QStringLiteral("demo2"));
    const QString uid1 = demo1->user->userUidText(), uid2 = demo2->user->userUidText();
    // The two may already be friends, and a request between friends would prove nothing. The reply
    // is not looked at; the next line checks that the friendship is gone.
    post(*demo1, QStringLiteral("api/friend/deleteFriend"), {{"friendUid", uid2}, {"type", "3"}});
    ASSERT_FALSE(areFriends(*demo2, uid1));

    // The screen takes its first state from this stored value, so it is written before the screen
    // is built.
    UserDefaults::setValue(QStringLiteral("friendVerification"), QStringLiteral("1"));
    auto* privacy = stack_.show(new PrivacyViewController(serviceOf(*demo1)));
    ASSERT_TRUE(privacy->verificationOn());
    privacy->switchClick();
    EXPECT_TRUE(privacy->verificationOn());  // not before the server answered
    ASSERT_TRUE(testsupport::waitUntil([&] { return !privacy->inFlight(); }, 20000));
    EXPECT_FALSE(privacy->verificationOn());
    // The stored value follows the server's answer together with the switch; "0" is verification
    // off.
    EXPECT_EQ(UserDefaults::stringValue(QStringLiteral("friendVerification")), QStringLiteral("0"));

    // The request comes from demo2 to demo1, whose verification is now off, so no approval step
    // stands between it and the friendship.
    const Reply request = post(*demo2, QStringLiteral("api/friend/addFriend"), {{"friendUid", uid1}, {"desc", "hi"}});
    EXPECT_TRUE(request.ok);
    EXPECT_TRUE(areFriends(*demo2, uid1));

    // And back on: a request waits for approval again.
    privacy->switchClick();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !privacy->inFlight(); }, 20000));
    EXPECT_TRUE(privacy->verificationOn());
}

TEST_F(SettingsLive, ARefusedChangeLeavesTheSwitch) {
    auto demo1 = signIn(QStringLiteral("demo1"));
    auto demo2 = signIn(QStringLiteral("demo2"));
    UserDefaults::setValue(QStringLiteral("friendVerification"), QStringLiteral("1"));
    // The body names another user than the token's: the server refuses.
    auto* privacy = stack_.show(new PrivacyViewController(serviceOf(*demo1, demo2->user->userUidText())));
    privacy->switchClick();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !privacy->inFlight(); }, 20000));
    EXPECT_TRUE(privacy->verificationOn());
    // A refusal must leave the stored value alone too, or the next screen would open with a state
    // the server never accepted.
    EXPECT_EQ(UserDefaults::stringValue(QStringLiteral("friendVerification")), QStringLiteral("1"));
    EXPECT_FALSE(demo1->toasts.shown.isEmpty());

    // The same mismatch of token and body, sent without a screen: demo1 tries to switch off
    // demo2's phone way.
    const Reply way = post(*demo1, QStringLiteral("api/auth/saveUserAddMethod"),
                           {{"userUid", demo2->user->userUidText()}, {"mobileType", "0"}});
    EXPECT_FALSE(way.ok);
    // Read with demo2's own token: "1" shows that the refused write did not get through to the
    // other user's settings.
    const Reply ways = post(*demo2, QStringLiteral("api/auth/getUserAddMethod"), {});
    EXPECT_EQ(ways.data.toMap().value("mobileType").toString(), QStringLiteral("1"));
}

TEST_F(SettingsLive, WithThePhoneWayOffFindingByPhoneIsRefused) {
    auto demo1 = signIn(QStringLiteral("demo1"));
    auto demo2 = signIn(QStringLiteral("demo2"));
    auto* ways = stack_.show(new AddmeWayViewController(serviceOf(*demo1)));
    // phoneOn() is true even before the answer, so it could not tell whether the query has
    // arrived.
    ASSERT_TRUE(testsupport::waitUntil([&] { return ways->idFlag() == 0; }, 20000));  // the query arrived
    ASSERT_TRUE(ways->phoneOn());
    // The same search runs three times with demo1's switch as the only difference, so the switch
    // alone explains the changing answers.
    const QVariantMap byPhone{{"type", "mobile"}, {"account", "13800000001"}};
    EXPECT_TRUE(post(*demo2, QStringLiteral("api/friend/find"), byPhone).ok);

    ways->phoneSwitchClick();
    // The switch moves only after the server has accepted the change, so a search sent after this
    // wait meets the new setting.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !ways->phoneOn(); }, 20000));
    EXPECT_FALSE(post(*demo2, QStringLiteral("api/friend/find"), byPhone).ok);

    // Besides checking the way back, this leaves demo1 findable by phone again on the server.
    ways->phoneSwitchClick();
    ASSERT_TRUE(testsupport::waitUntil([&] { return ways->phoneOn(); }, 20000));
    EXPECT_TRUE(post(*demo2, QStringLiteral("api/friend/find"), byPhone).ok);
}

TEST_F(SettingsLive, ASuggestionIsStoredAndAnEmptyOneRefused) {
    auto demo1 = signIn(QStringLiteral("demo1"));
    // A screen below the form gives it somewhere to return to: the depth goes from 2 back to 1
    // once the suggestion is accepted.
    stack_.show(new BaseViewController());
    auto* form = new SuggestViewController(serviceOf(*demo1));
    stack_.nav->pushViewController(form, false);
    // The spaces at both ends show that the text is sent and stored untrimmed, and the Chinese
    // characters that it keeps its encoding on the way.
    const QString text = QStringLiteral("  希望增加夜间模式 ");
    form->setText(text);
    form->submitClick();
    ASSERT_TRUE(testsupport::waitUntil([&] { return stack_.nav->depth() == 1; }, 20000));
    EXPECT_EQ(toasts().last(), QStringLiteral("反馈成功,我们会及时处理"));
    const Reply stored = post(*demo1, QStringLiteral("api/dev/complaints"), {});
    ASSERT_TRUE(stored.ok);
    EXPECT_EQ(stored.data.toList().last().toString(), text);

    // The user is the right one here, so the empty content alone is the reason for the refusal.
    EXPECT_FALSE(post(*demo1, QStringLiteral("api/complaint/addComplaint"),
                      {{"userUid", demo1->user->userUidText()}, {"complaintContent", ""}})
                     .ok);
    // Now the content is fine and the uid belongs to somebody else than the token does.
    const auto demo2 = signIn(QStringLiteral("demo2"));
    EXPECT_FALSE(post(*demo1, QStringLiteral("api/complaint/addComplaint"),
                      {{"userUid", demo2->user->userUidText()}, {"complaintContent", "x"}})
                     .ok);
}

TEST_F(SettingsLive, VersionUpdateFollowsTheAppConfig) {
    auto demo1 = signIn(QStringLiteral("demo1"));
    struct Case {
        QVariant status;
        const char* toast;
    };
    // A null status is an answer the app has to cope with as well; it counts as up to date, like
    // 0.
    const Case cases[] = {{0, "已是最新版本"}, {1, "请及时更新到最新版本"}, {QVariant::fromValue(nullptr), "已是最新版本"}};
    for (const Case& c : cases) {
        // The order matters: the server gets the status, the client fetches the config and takes
        // it over, and only then is the row tapped.
        ASSERT_TRUE(post(*demo1, QStringLiteral("api/dev/versionStatus"), {{"versionStatus", c.status}}).ok);
        bool done = false;
        demo1->rest->appConfigCheckToServer({}, [&](bool ok, const QVariantMap& config) {
            EXPECT_TRUE(ok);
            demo1->ip->configureDefaultInfo(config);
            done = true;
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 20000));
        auto* about = stack_.show(new AboutmlxViewController(serviceOf(*demo1)));
        about->didSelectRow(1);
        EXPECT_EQ(toasts().last(), QString::fromUtf8(c.toast)) << c.status.toString().toStdString();
        clock_->advance(3000);
    }
}

}  // namespace
}  // namespace profiletest
