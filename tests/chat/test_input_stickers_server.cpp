// The sticker panel against the local server: the user's sets get tabs with their covers, their
// pictures load through the image cache, a set sticker tapped reaches the delegate's send with its
// address, and a favourite added over "api/favorite/addFavorite" appears in the favourites grid
// after the next sync and "reashEmoji".
#include "chat/ChatScreens.h"
#include "InputBarDemo.h"
#include "chat/stickers/StickerSets.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/MLXLanguageManager.h"
#include "server/ClientConfig.h"
#include "server/ImageCache.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/DevUser.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "ui/UIWindow.h"

#include <QQuickItem>
#include <gtest/gtest.h>

using namespace chat;

namespace {

// A server of this suite's own: it adds favourites, which the program's shared server's other
// users of demo1 must not see.
std::unique_ptr<testsupport::DevServer>& ownServer() {
    static std::unique_ptr<testsupport::DevServer> s;
    return s;
}
testsupport::DevServer& server() { return *ownServer(); }

class StickerPanelServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::DevServer::Options o;
        o.seedDemo = true;
        ownServer() = std::make_unique<testsupport::DevServer>(o);
        ASSERT_TRUE(ownServer()->start()) << ownServer()->errorText().toStdString();
    }
    static void TearDownTestSuite() { ownServer().reset(); }

    StickerPanelServer() {
        chat::registerQmlTypes();
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        const auto loaded = ClientConfig::load(server().clientConfigPath());
        EXPECT_TRUE(loaded.config.has_value());
        if (loaded.config) ClientConfig::install(*loaded.config);
    }
    ~StickerPanelServer() override {
        SecretStore::setShared(nullptr);
        EmojiData::sharedEmoji().reloadEmojiArray();
        StickerDataManager::sharedInstance().reload();
    }

    // What the account does at sign-in and after favourites change.
    static void syncEmoji(testsupport::DevUser& user) {
        StickerSetFile::writeDataArr({});
        bool done = false;
        user.rest->emojiGroupCheckToServer({{QStringLiteral("userUid"), user.uid()}}, [&](const RestOutcome& outcome) {
            if (outcome.ok()) StickerSetFile::writeDataArr(outcome.object.toList());
            done = true;
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 20000));
    }
    static void addFavorite(testsupport::DevUser& user, const QString& url) {
        const auto reply = user.post(QStringLiteral("api/favorite/addFavorite"),
                                     {{"userUid", user.uid()}, {"favoriteType", "0"}, {"favoriteUrl", url}});
        ASSERT_TRUE(reply.ok);
    }

    InputBarDemo* open() {
        InputBarDemo::Options o;
        o.audio = std::make_shared<audio::FakeAudio>();
        o.timers = clock;
        o.window = &window;
        demo = std::make_unique<InputBarDemo>(o);
        EXPECT_TRUE(h.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("InputBarDemoView"), QStringLiteral("IMClient.ChatDemos")),
                           {{QStringLiteral("demo"), QVariant::fromValue(demo.get())}}));
        EXPECT_TRUE(h.click(QStringLiteral("emojiToggle")));
        h.settle();
        return demo.get();
    }
    // Every server picture of the panel has loaded (a favourites set starts with a sticker of its own).
    bool picturesLoaded(const QString& name) {
        int addresses = 0;
        for (QQuickItem* item : h.findAll(name)) {
            if (!item->property("source").toString().startsWith(QStringLiteral("http"))) continue;
            ++addresses;
            if (!item->property("loaded").toBool()) return false;
        }
        return addresses > 0;
    }

    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    UIWindow window{clock};
    std::unique_ptr<InputBarDemo> demo;
    testsupport::QmlHarness h;
};

TEST_F(StickerPanelServer, TheSeededSetsShowWithTheirPicturesAndASetStickerIsSent) {
    auto demo1 = testsupport::DevUser::signIn(server(), QStringLiteral("demo1"));
    syncEmoji(*demo1);
    const QList<EmojiSet> sets = StickerSetFile::readSecData();
    ASSERT_GE(sets.size(), 3);
    open();
    const QVariantList tabs = demo->emojiView()->tabs();
    ASSERT_EQ(tabs.size(), sets.size());
    EXPECT_EQ(tabs[0].toMap().value("kind").toString(), QStringLiteral("builtIn"));
    int owned = -1;  // the first set that is no favourites set
    for (int i = 1; i < tabs.size(); ++i) {
        if (sets[i].isCustomEmoji) {
            EXPECT_EQ(tabs[i].toMap().value("kind").toString(), QStringLiteral("favourites"));
            continue;
        }
        if (owned < 0) owned = i;
        EXPECT_EQ(tabs[i].toMap().value("kind").toString(), QStringLiteral("cover"));
        EXPECT_EQ(tabs[i].toMap().value("cover").toString(), sets[i].coverPic);
    }
    ASSERT_GT(owned, 0);
    ASSERT_TRUE(h.click(QStringLiteral("emojiTab%1").arg(owned)));
    h.settle();
    const QVariantList cells = demo->emojiView()->cells();
    ASSERT_EQ(cells.size(), sets[owned].emoticons.size());
    EXPECT_TRUE(cells[0].toMap().value("address").toBool());
    EXPECT_TRUE(testsupport::waitUntil([&] { return picturesLoaded(QStringLiteral("emojiCellPicture")); }, 20000));
    const QString first = cells[0].toMap().value("image").toString();
    EXPECT_FALSE(ImageCache::shared().imageFromMemory(first).isNull());  // through the image cache
    EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/input-server-set-zh-Hans.png")));

    demo->clearCalls();
    ASSERT_TRUE(h.click(QStringLiteral("emojiCell0")));
    EXPECT_EQ(demo->calls(), QStringList{QStringLiteral("sendEmoji:") + first});
}

TEST_F(StickerPanelServer, AnAddedFavouriteAppearsAfterTheReload) {
    auto demo1 = testsupport::DevUser::signIn(server(), QStringLiteral("demo1"));
    syncEmoji(*demo1);
    QVariantList seeded;  // the stickers of the set the demo user owns
    for (const EmojiSet& set : StickerSetFile::readSecData().mid(1))
        if (!set.isCustomEmoji && seeded.isEmpty()) seeded = set.emoticons;
    ASSERT_GE(seeded.size(), 2);
    const QString a = seeded[0].toMap().value("image").toString();
    const QString b = seeded[1].toMap().value("image").toString();
    addFavorite(*demo1, a);
    syncEmoji(*demo1);
    open();
    // The favourites set comes first among the user's sets.
    ASSERT_EQ(demo->emojiView()->tabs().value(1).toMap().value("kind").toString(), QStringLiteral("favourites"));
    ASSERT_TRUE(h.click(QStringLiteral("emojiTab1")));
    h.settle();
    const int before = int(demo->emojiView()->cells().size());

    addFavorite(*demo1, b);
    syncEmoji(*demo1);
    EXPECT_EQ(demo->emojiView()->cells().size(), before);  // not before the notice
    NotificationCenter::defaultCenter().post(EmojiView::reloadNotification);
    h.settle();
    const QVariantList cells = demo->emojiView()->cells();
    ASSERT_EQ(cells.size(), before + 1);
    QStringList images;
    for (const QVariant& cell : cells) images << cell.toMap().value("image").toString();
    EXPECT_TRUE(images.contains(b));
    EXPECT_TRUE(testsupport::waitUntil([&] { return picturesLoaded(QStringLiteral("emojiCellPicture")); }, 20000));
}

}  // namespace
