// The services of the me, discover and web tabs over the signed-in account: the user's record,
// avatar address, avatar changes and full-screen avatar, the certification mark, the configured
// pages and addresses, the wallet switch, and what each gives once the account is gone.
#include "ShellFixture.h"

#include "engine/NotificationCenterFactory.h"
#include "foundation/UserDefaults.h"
#include "server/IPServer.h"
#include "server/SharedContext.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/services/DiscoverService.h"
#include "shell/services/MomentsService.h"
#include "shell/services/ProfileService.h"
#include "shell/services/WalletService.h"
#include "ui/AvatarImageProvider.h"

#include <QThread>
#include <optional>
#include <thread>

namespace {

using shelltest::ShellTest;

TEST_F(ShellTest, ServicesReadTheSignedInAccount) {
    // An empty id means the launch did not sign in, and nothing below would make sense without an
    // account.
    const QString uid = launchArchivedDemo1();
    ASSERT_FALSE(uid.isEmpty());
    const std::shared_ptr<Account> account = app->account();
    ASSERT_TRUE(account);
    // The app config arrives; then the test sets what the services read.
    ASSERT_TRUE(testsupport::waitUntil([this] { return app->sharedContext()->ipServer()->ob == QStringLiteral("1"); }));
    const std::shared_ptr<IPServer> config = app->sharedContext()->ipServer();
    // Of the two entries only the https one comes back as a page; the ftp one is left out.
    config->h5config = QStringLiteral("[{\"title\":\"Games\",\"url\":\"https://games.test/\"},{\"title\":\"Bad\",\"url\":\"ftp://x\"}]");
    config->discovery = QStringLiteral("https://discovery.test/");
    config->explore = QStringLiteral("https://explore.test/");

    const auto discover = DiscoverService::overAccount(account);
    EXPECT_EQ(discover->pages(), (QList<DiscoverService::Page>{{"Games", "https://games.test/"}}));
    EXPECT_EQ(discover->discoveryAddress(), QStringLiteral("https://discovery.test/"));
    EXPECT_EQ(discover->exploreAddress(), QStringLiteral("https://explore.test/"));
    const auto wallet = WalletService::overAccount(account);
    EXPECT_EQ(wallet->walletSwitch(), 1);
    // The wallet service was made before this change and still answers 0 afterwards, so it reads
    // the config at each call and keeps no copy.
    config->ob = QStringLiteral("0");
    EXPECT_EQ(wallet->walletSwitch(), 0);

    const auto profile = ProfileService::overAccount(account);
    EXPECT_EQ(profile->me().user_uid, uid);
    EXPECT_EQ(profile->me().nickname, account->loginRostoer().nickname);
    const QString base = config->ALIYUNOSS;
    // The id appears twice in the path, as folder and as file name: for an id of 42 it ends in
    // user/42/42.png. Version 0 adds no query, while 1700 adds ?timestamp=1700, so a new version
    // gives a new address.
    EXPECT_EQ(profile->avatarAddress(0), base + QStringLiteral("user/%1/%1.png").arg(uid));
    EXPECT_EQ(profile->avatarAddress(1700), base + QStringLiteral("user/%1/%1.png?timestamp=1700").arg(uid));

    // The full-screen avatar: the address at the user's version.
    QStringList shown;
    // The browser is replaced by one that records the address. It refers to the local list, so it
    // has to be taken out again before the test ends.
    BaseViewController::installImageBrowser({[&](const QString& url) { shown << url; }, nullptr});
    profile->showAvatarFullScreen(nullptr);
    BaseViewController::installImageBrowser({});
    EXPECT_EQ(shown, QStringList{profile->avatarAddress(account->loginRostoer().avatarVersion)});
}

// Changes come from two sources, the avatar notification and the avatar provider's signal. Each
// counts only if it names the signed-in user, and the callback must run on the main thread.
TEST_F(ShellTest, AvatarChangesOfTheSignedInUserOnly) {
    const QString uid = launchArchivedDemo1();
    ASSERT_FALSE(uid.isEmpty());
    const auto profile = ProfileService::overAccount(app->account());
    int changes = 0;
    bool onMainThread = true;
    DisposablePtr observing = profile->observeAvatarChanges([&] {
        ++changes;
        // Once false, the flag stays false, so a single call on a wrong thread is still seen at
        // the end.
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
    });
    // The first value is the user's id with a 0 added, which shows that the whole id must match
    // and not just its start. A null, an empty string and a number are ignored too.
    for (const QVariant& other : {QVariant(uid + QStringLiteral("0")), QVariant(), QVariant(QStringLiteral("")), QVariant(42)}) {
        NotificationCenter::defaultCenter().post(NotificationCenter::K_MsgType_UPDATE_AVATAR, other);
        EXPECT_EQ(changes, 0) << other.toString().toStdString();
    }
    // The right id is not enough: a group picture with the same id must not count.
    emit ui::AvatarImages::instance().changed(ui::AvatarImages::kGroup, uid);
    EXPECT_EQ(changes, 0);

    NotificationCenter::defaultCenter().post(NotificationCenter::K_MsgType_UPDATE_AVATAR, uid);
    EXPECT_EQ(changes, 1);
    // The picture arrived in the avatar provider.
    emit ui::AvatarImages::instance().changed(ui::AvatarImages::kUser, uid);
    EXPECT_EQ(changes, 2);

    // Posted from another thread, it is heard on the main thread.
    std::thread poster([&uid] { NotificationCenter::defaultCenter().post(NotificationCenter::K_MsgType_UPDATE_AVATAR, uid); });
    // The join makes sure the post is over. The count is still 2 because the call is waiting in
    // the main queue, and draining that queue brings it to 3.
    poster.join();
    EXPECT_EQ(changes, 2);
    testsupport::drainMainQueue();
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(onMainThread);

    // Disposing must end both subscriptions, so one event from each source follows and the count
    // stays at 3.
    observing->dispose();
    NotificationCenter::defaultCenter().post(NotificationCenter::K_MsgType_UPDATE_AVATAR, uid);
    emit ui::AvatarImages::instance().changed(ui::AvatarImages::kUser, uid);
    EXPECT_EQ(changes, 3);
}

// Only the exact string "1" counts as certified; "true" does not. The value comes from the user
// defaults, so no account is needed.
TEST_F(ShellTest, CertificationIsTheStoredOne) {
    const auto profile = ProfileService::overAccount(nullptr);
    struct Case {
        const char* isCert;  // nullptr: not stored
        bool certified;
    };
    const Case cases[] = {{"1", true}, {"0", false}, {nullptr, false}, {"true", false}};
    for (const Case& c : cases) {
        // The values outlive a single case, so the case without one has to remove what the case
        // before it stored.
        if (c.isCert) UserDefaults::setValue(QStringLiteral("isCert"), QString::fromLatin1(c.isCert));
        else UserDefaults::remove(QStringLiteral("isCert"));
        EXPECT_EQ(profile->isCertified(), c.certified) << (c.isCert ? c.isCert : "none");
    }
}

// Without an account the services still exist and answer with empty values, 0 or a failed result,
// so a screen can call them without asking first.
TEST_F(ShellTest, ServicesWithoutAnAccountAnswerEmpty) {
    const auto profile = ProfileService::overAccount(nullptr);
    EXPECT_TRUE(profile->me().user_uid.isEmpty());
    int changes = 0;
    DisposablePtr observing = profile->observeAvatarChanges([&] { ++changes; });
    // With no account the user's id is empty as well, so an empty id in the notification would be
    // equal to it. It must still not count as a change.
    NotificationCenter::defaultCenter().post(NotificationCenter::K_MsgType_UPDATE_AVATAR, QString());
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(DiscoverService::overAccount(nullptr)->pages().isEmpty());
    EXPECT_TRUE(DiscoverService::overAccount(nullptr)->discoveryAddress().isEmpty());
    EXPECT_EQ(WalletService::overAccount(nullptr)->walletSwitch(), 0);
    // The optional tells a callback that never ran from one that reported false. It is checked
    // directly after the call, so the failure has to be reported before changeBackground returns.
    std::optional<bool> stored;
    MomentsService::overAccount(nullptr)->changeBackground(QStringLiteral("https://bg.test/x.png"),
                                                          [&stored](bool ok) { stored = ok; });
    EXPECT_EQ(stored, std::optional<bool>(false));
}

}  // namespace
