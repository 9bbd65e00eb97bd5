// The blacklist against the local server: demo1 blacklists a friend, who then leaves both friend
// lists; the blacklist screen lists them (and the seeded former friend); a removal sends every
// ticked user once and gives the friendship back (both lists, the remark and the conversation
// id); a refused removal keeps the ticks. The search runs over the seeded roster and groups as
// the server gives them.
#include "FakeContactSearchService.h"

#include "contacts/blacklist/BlacklistViewController.h"
#include "contacts/search/SearchContactViewController.h"
#include "foundation/MLXLanguageManager.h"
#include "server/ClientConfig.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/DevUser.h"
#include "support/FakeClock.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace contacts;

namespace {

using testsupport::DevUser;

testsupport::DevServer& server() {
    testsupport::DevServer::Options o;
    o.seedDemo = true;
    return testsupport::suiteDevServer(o);
}

// A user's friends as the server lists them: user id -> record.
QMap<QString, QVariantMap> friendsOf(DevUser& user) {
    QMap<QString, QVariantMap> out;
    const DevUser::Reply list = user.post(QStringLiteral("api/auth/getFriendsList"), {});
    for (const QVariant& f : list.data.toList()) {
        const QVariantMap m = f.toMap();
        out.insert(m.value("userUid").toString(), m);
    }
    return out;
}

class BlacklistLive : public ::testing::Test {
protected:
    BlacklistLive() {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        const auto loaded = ClientConfig::load(server().clientConfigPath());
        EXPECT_TRUE(loaded.config.has_value()) << loaded.error.toStdString();
        if (loaded.config) ClientConfig::install(*loaded.config);
        stack.window = &window;
        stack.timers = clock;
    }
    ~BlacklistLive() override {
        stack.nav.reset();
        SecretStore::setShared(nullptr);
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
    }

    // The blacklist screen of the user over a root, its list fetched.
    BlacklistViewController* openBlacklist(DevUser& user) {
        ContactSearchService::Parts parts;
        parts.context = &user;
        parts.uid = user.uid();
        parts.roster = [this] { return roster; };
        parts.putFriend = [this](const RosterElementEntityPtr& r) { roster.append(r); };
        stack.show(new PlaceholderViewController(QStringLiteral("PrivacyViewController")));
        auto* screen = new BlacklistViewController(ContactSearchService::over(parts));
        stack.nav->pushViewController(screen, false);
        EXPECT_TRUE(testsupport::waitUntil([screen] { return screen->rows()->count() > 0; }, 20000));
        return screen;
    }
    // Friends again, whatever earlier tests of the suite left between the two.
    static void befriend(DevUser& a, DevUser& b) {
        a.post(QStringLiteral("api/friend/removeBlacklist"),
               {{"blackMembers", QStringLiteral(R"([{"userUid":"%1"}])").arg(b.uid())}});
        b.post(QStringLiteral("api/friend/removeBlacklist"),
               {{"blackMembers", QStringLiteral(R"([{"userUid":"%1"}])").arg(a.uid())}});
        if (friendsOf(a).contains(b.uid())) return;
        a.post(QStringLiteral("api/friend/addFriend"), {{"friendUid", b.uid()}, {"desc", "hi"}});
        if (!friendsOf(a).contains(b.uid())) b.post(QStringLiteral("api/friend/agreeAddFriend"), {{"friendUid", a.uid()}});
    }
    static int rowOf(BlacklistViewController* screen, const QString& uid) {
        for (int i = 0; i < screen->rows()->count(); ++i)
            if (screen->rows()->at(i).userUid == uid) return i;
        return -1;
    }
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    UIWindow window{clock};
    testsupport::ScreenStack stack;
    QList<RosterElementEntityPtr> roster;
};

TEST_F(BlacklistLive, ARoundTripGivesTheFriendshipBack) {
    auto demo1 = DevUser::signIn(server(), QStringLiteral("demo1"));
    auto demo2 = DevUser::signIn(server(), QStringLiteral("demo2"));
    ASSERT_TRUE(demo1 && demo2);
    const QString uid1 = demo1->uid(), uid2 = demo2->uid();
    befriend(*demo1, *demo2);
    ASSERT_TRUE(friendsOf(*demo1).contains(uid2));
    ASSERT_TRUE(demo1->post(QStringLiteral("api/friend/friendRemark"), {{"friendUid", uid2}, {"buddyRemark", QStringLiteral("二号")}}).ok);
    const QString gId = friendsOf(*demo1).value(uid2).value("gId").toString();

    // demo1 blacklists demo2: gone from both friend lists.
    ASSERT_TRUE(demo1->post(QStringLiteral("api/friend/deleteFriend"), {{"friendUid", uid2}, {"type", "2"}}).ok);
    EXPECT_FALSE(friendsOf(*demo1).contains(uid2));
    EXPECT_FALSE(friendsOf(*demo2).contains(uid1));

    // The screen lists demo2 and the seeded former friend.
    auto* screen = openBlacklist(*demo1);
    const int row2 = rowOf(screen, uid2);
    ASSERT_GE(row2, 0);
    QString seededUid;
    for (int i = 0; i < screen->rows()->count(); ++i)
        if (screen->rows()->at(i).nickname == QStringLiteral("陈小黑")) seededUid = screen->rows()->at(i).userUid;
    ASSERT_FALSE(seededUid.isEmpty());

    // Both ticked, one tap, one request; the screen closes and both are back.
    screen->chooseClick(row2);
    screen->chooseClick(rowOf(screen, seededUid));
    screen->navigationItem()->item(QStringLiteral("removeButton"))->trigger();
    screen->navigationItem()->item(QStringLiteral("removeButton"))->trigger();
    ASSERT_TRUE(testsupport::waitUntil([this] { return stack.nav->depth() == 1; }, 20000));
    EXPECT_EQ(window.toast()->texts(), QStringList{"移除黑名单成功"});
    ASSERT_EQ(roster.size(), 2);  // each ticked user once
    for (const RosterElementEntityPtr& r : roster) {
        EXPECT_EQ(r->isFriend, QStringLiteral("1")) << r->user_uid.toStdString();
        if (r->user_uid == uid2) {
            EXPECT_EQ(r->buddyRemark, QStringLiteral("二号"));
            EXPECT_EQ(r->gId, gId);
        } else {
            EXPECT_EQ(r->user_uid, seededUid);
            EXPECT_EQ(r->buddyRemark, QStringLiteral("老陈"));
        }
    }
    EXPECT_TRUE(friendsOf(*demo1).contains(uid2));
    EXPECT_TRUE(friendsOf(*demo2).contains(uid1));
    EXPECT_TRUE(friendsOf(*demo1).contains(seededUid));
    EXPECT_EQ(friendsOf(*demo2).value(uid1).value("gId").toString(), gId);
    for (const QVariant& b : demo1->post(QStringLiteral("api/friend/userPullBlack"), {}).data.toList()) {
        EXPECT_NE(b.toMap().value("userUid").toString(), uid2);
        EXPECT_NE(b.toMap().value("userUid").toString(), seededUid);
    }

    // The seeded former friend back on the blacklist for the other tests of the suite.
    ASSERT_TRUE(demo1->post(QStringLiteral("api/friend/deleteFriend"), {{"friendUid", seededUid}, {"type", "2"}}).ok);
}

TEST_F(BlacklistLive, ARefusedRemovalKeepsTheTicks) {
    auto demo1 = DevUser::signIn(server(), QStringLiteral("demo1"));
    ASSERT_TRUE(demo1);
    auto* screen = openBlacklist(*demo1);
    ASSERT_GT(screen->rows()->count(), 0);
    screen->chooseClick(0);
    // The session ends before the tap: the server refuses.
    ASSERT_TRUE(demo1->post(QStringLiteral("api/auth/logout"), {}).ok);
    screen->navigationItem()->item(QStringLiteral("removeButton"))->trigger();
    ASSERT_TRUE(testsupport::waitUntil(
        [screen] { return screen->navigationItem()->item(QStringLiteral("removeButton"))->isEnabled(); }, 20000));
    EXPECT_TRUE(window.toast()->texts().contains(QStringLiteral("移除黑名单失败")));
    EXPECT_EQ(screen->flag().first(), QStringLiteral("1"));
    EXPECT_EQ(stack.nav->depth(), 2);
    EXPECT_TRUE(roster.isEmpty());
}

TEST_F(BlacklistLive, SearchRunsOverTheSeededRosterAndGroups) {
    auto demo1 = DevUser::signIn(server(), QStringLiteral("demo1"));
    ASSERT_TRUE(demo1);
    auto service = std::make_shared<testsupport::FakeContactSearchService>();
    for (const QVariant& f : demo1->post(QStringLiteral("api/auth/getFriendsList"), {}).data.toList()) {
        auto r = std::make_shared<RosterElementEntity>();
        RosterElementEntity::fieldTable().fill(*r, f.toMap());
        service->roster.append(r);
    }
    for (const QVariant& g : demo1->post(QStringLiteral("api/auth/getGroupInfoList"), {}).data.toList()) {
        auto e = std::make_shared<GroupEntity>();
        GroupEntity::fieldTable().fill(*e, g.toMap());
        service->groups.append(e);
    }
    ASSERT_FALSE(service->roster.isEmpty());
    ASSERT_FALSE(service->groups.isEmpty());
    const auto names = [](const QList<ContactSearchHit>& hits) {
        QStringList out;
        for (const auto& h : hits) out << (h.ree ? h.ree->nickname : h.ge->g_name);
        return out;
    };
    SearchContactViewController screen({}, service);
    // "Demo Two" and "Demo group" by their pinyin keys ("demotwo", "demogroup"), friends first.
    screen.fuzzySearch(QStringLiteral("demo"));
    const QStringList found = names(screen.searchArr());
    ASSERT_GE(found.size(), 2);
    EXPECT_EQ(found.first(), QStringLiteral("Demo Two"));
    EXPECT_TRUE(found.contains(QStringLiteral("Demo group")));
    EXPECT_FALSE(screen.searchArr().first().ge);
    screen.fuzzySearch(QStringLiteral("DEMO"));
    EXPECT_TRUE(screen.searchArr().isEmpty());
    screen.fuzzySearch(QStringLiteral("Demo"));
    EXPECT_TRUE(names(screen.searchArr()).contains(QStringLiteral("Demo Two")));
    // The Chinese demo friends, when the server seeds them: by lower-case pinyin only.
    bool seededChinese = false;
    for (const auto& r : service->roster) seededChinese = seededChinese || r->nickname == QStringLiteral("张伟");
    if (seededChinese) {
        screen.fuzzySearch(QStringLiteral("zhang"));
        EXPECT_TRUE(names(screen.searchArr()).contains(QStringLiteral("张伟")));
        screen.fuzzySearch(QStringLiteral("ZHANG"));
        EXPECT_FALSE(names(screen.searchArr()).contains(QStringLiteral("张伟")));
        screen.fuzzySearch(QStringLiteral("zhang wei"));
        EXPECT_TRUE(screen.searchArr().isEmpty());
    }
}

}  // namespace
