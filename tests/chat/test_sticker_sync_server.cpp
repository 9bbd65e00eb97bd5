// The sticker sync against the local server: the file gets the built-in set and the user's sets
// (the demo user's favourites and the set it owns), their pictures download, and a favourite added
// over "api/favorite/addFavorite" appears in the favourites set on the next sync; the server adds
// only the caller's own http addresses, once.
#include "chat/ChatScreens.h"
#include "chat/stickers/StickerSets.h"
#include "engine/NeighbourServices.h"
#include "server/ClientConfig.h"
#include "server/HttpServiceManager.h"
#include "server/IPServer.h"
#include "server/QX_HttpRestHelper.h"
#include "server/SharedContext.h"
#include "server/ToastWindow.h"
#include "storage/IMLoginUser.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/DevUser.h"
#include "support/TestSupport.h"
#include "support/Wait.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_sticker_sync_server {

using namespace chat;

namespace {

using UserContext = testsupport::DevUser;

testsupport::DevServer& server() {
    testsupport::DevServer::Options o;
    o.seedDemo = true;
    return testsupport::suiteDevServer(o);
}

class StickerSync : public ::testing::Test {
protected:
    StickerSync() {
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        const auto loaded = ClientConfig::load(server().clientConfigPath());
        EXPECT_TRUE(loaded.config.has_value());
        if (loaded.config) ClientConfig::install(*loaded.config);
        installEngineServices();
    }
    ~StickerSync() override {
        EngineServices::reset();
        SecretStore::setShared(nullptr);
    }

    using Reply = testsupport::DevUser::Reply;
    static Reply post(UserContext& context, const QString& path, const QVariantMap& params) {
        return context.post(path, params);
    }
    std::unique_ptr<UserContext> signIn(const QString& account) { return UserContext::signIn(server(), account); }
    // What the account does at sign-in: the built-in set alone, then the server's sets after it.
    static void syncEmoji(UserContext& context) {
        EmojiWriteData::writeDataArr({});
        bool done = false;
        context.rest->emojiGroupCheckToServer({{QStringLiteral("userUid"), context.uid()}}, [&](const RestOutcome& outcome) {
            if (outcome.ok()) EmojiWriteData::writeDataArr(outcome.object.toList());
            done = true;
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 20000));
    }
    // The first set of the file that is no favourites set (after the built-in set).
    static EmojiSet firstOwnedSet(const QList<EmojiSet>& sets) {
        for (int i = 1; i < sets.size(); ++i)
            if (!sets[i].isCustomEmoji) return sets[i];
        return {};
    }
    // The picture addresses of the favourites set (its first sticker stands for the set).
    static QStringList favouriteImages(const QList<EmojiSet>& sets) {
        QStringList out;
        if (sets.size() < 2 || !sets[1].isCustomEmoji) return out;
        for (qsizetype i = 1; i < sets[1].emoticons.size(); ++i) out << sets[1].emoticons[i].toMap().value("image").toString();
        return out;
    }
    static QImage download(const QString& url) {
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url)));
        EXPECT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, 20000)) << url.toStdString();
        const QImage image = QImage::fromData(reply->readAll());
        delete reply;
        return image;
    }
    static Reply addFavorite(UserContext& context, const QString& url, const QString& claimedUid = QString()) {
        return post(context, QStringLiteral("api/favorite/addFavorite"),
                    {{"userUid", claimedUid.isEmpty() ? context.uid() : claimedUid}, {"favoriteType", "0"}, {"favoriteUrl", url}});
    }

    testsupport::ScopedDataDir dataDir;
};

TEST_F(StickerSync, TheSyncWritesTheBuiltInAndTheUsersSetsWhosePicturesDownload) {
    auto demo1 = signIn(QStringLiteral("demo1"));
    syncEmoji(*demo1);
    const QList<EmojiSet> sets = StickerSetFile::readSecData();
    ASSERT_EQ(sets.size(), 3);  // the built-in set, the favourites, the owned set
    EXPECT_EQ(sets[0].emoticons.size(), StickerSetFile::builtInSet()->value("emoticons").toList().size());
    ASSERT_TRUE(sets[1].isCustomEmoji);
    for (const QString& picture : favouriteImages(sets)) EXPECT_FALSE(download(picture).isNull()) << picture.toStdString();
    for (int i = 2; i < sets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(sets[i].isCustomEmoji);
        ASSERT_TRUE(sets[i].coverPic.startsWith(server().httpBase()));
        EXPECT_FALSE(download(sets[i].coverPic).isNull());
        ASSERT_FALSE(sets[i].emoticons.isEmpty());
        for (const QVariant& sticker : sets[i].emoticons) {
            const QVariantMap s = sticker.toMap();
            EXPECT_FALSE(s.value("desc").toString().isEmpty());
            const QImage picture = download(s.value("image").toString());
            EXPECT_FALSE(picture.isNull()) << s.value("image").toString().toStdString();
            EXPECT_EQ(picture.size(), QSize(120, 120));
        }
    }
    // A server sticker's token is known but stays text (its picture is an address).
    StickerDataManager::sharedInstance().reload();
    const QString desc = sets[2].emoticons[0].toMap().value("desc").toString();
    const auto found = StickerDataManager::sharedInstance().interceptField(QLatin1Char('[') + desc + QLatin1Char(']'));
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].emojiImage.isNull());
}

TEST_F(StickerSync, AnAddedFavouriteAppearsInTheFavouritesSetOnTheNextSync) {
    auto demo1 = signIn(QStringLiteral("demo1"));
    auto demo2 = signIn(QStringLiteral("demo2"));
    syncEmoji(*demo1);
    const QList<EmojiSet> before = StickerSetFile::readSecData();
    const QStringList had = favouriteImages(before);
    QString picture;
    for (const QVariant& sticker : firstOwnedSet(before).emoticons)
        if (!had.contains(sticker.toMap().value("image").toString())) picture = sticker.toMap().value("image").toString();
    ASSERT_TRUE(picture.startsWith(QStringLiteral("http")));

    // Through the client's own operation.
    bool added = false;
    demo1->rest->apiAddCollectToServer(
        {{"userUid", demo1->uid()}, {"favoriteType", "0"}, {"favoriteUrl", picture}},
        [&](const RestOutcome& outcome) { added = outcome.ok(); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return added; }, 20000));
    EXPECT_TRUE(addFavorite(*demo1, picture).ok);  // again: kept once

    syncEmoji(*demo1);
    const QList<EmojiSet> sets = StickerSetFile::readSecData();
    ASSERT_EQ(sets.size(), before.size());
    EXPECT_FALSE(sets[0].isCustomEmoji);
    ASSERT_TRUE(sets[1].isCustomEmoji);
    ASSERT_EQ(sets[1].emoticons.size(), had.size() + 2);
    const QVariantMap first = sets[1].emoticons[0].toMap();
    EXPECT_EQ(first.value("emojiSetId").toInt(), 0);
    EXPECT_EQ(first.value("id").toInt(), 0);
    EXPECT_FALSE(first.contains("desc"));
    EXPECT_EQ(sets[1].emoticons.last().toMap().value("image").toString(), picture);
    EXPECT_FALSE(download(picture).isNull());

    // Another user's sets are their own.
    syncEmoji(*demo2);
    EXPECT_FALSE(favouriteImages(StickerSetFile::readSecData()).contains(picture));
}

TEST_F(StickerSync, TheServerAddsOnlyTheCallersOwnHttpAddresses) {
    auto demo1 = signIn(QStringLiteral("demo1"));
    auto demo2 = signIn(QStringLiteral("demo2"));
    struct Case {
        const char* name;
        QString url;
        QString claimed;
        bool ok;
    };
    const QString good = server().httpBase() + QStringLiteral("/stickers/2/1.png");
    // The favourites demo1 has so far (the suite shares one server), with the set's first sticker.
    syncEmoji(*demo1);
    const QList<EmojiSet> before = StickerSetFile::readSecData();
    const qsizetype had = before.value(1).isCustomEmoji ? before[1].emoticons.size() : 1;
    const Case cases[] = {
        {"another user's favourites", good, demo2->uid(), false},
        {"not http", QStringLiteral("ftp://127.0.0.1/a.png"), QString(), false},
        {"a file name", QStringLiteral("a.png"), QString(), false},
        {"empty", QString(), QString(), false},
        {"javascript", QStringLiteral("javascript:alert(1)"), QString(), false},
        {"https", QStringLiteral("https://example.test/a.png"), QString(), true},
    };
    for (const Case& c : cases) EXPECT_EQ(addFavorite(*demo1, c.url, c.claimed).ok, c.ok) << c.name;
    EXPECT_FALSE(post(*demo1, QStringLiteral("api/favorite/addFavorite"),
                      {{"userUid", demo1->uid()}, {"favoriteType", "1"}, {"favoriteUrl", good}})
                     .ok);
    syncEmoji(*demo2);
    EXPECT_FALSE(favouriteImages(StickerSetFile::readSecData()).contains(QStringLiteral("https://example.test/a.png")));
    syncEmoji(*demo1);
    const QList<EmojiSet> sets = StickerSetFile::readSecData();
    ASSERT_TRUE(sets[1].isCustomEmoji);
    EXPECT_EQ(sets[1].emoticons.size(), had + 1);  // only the https address was added
}

}  // namespace

}  // namespace test_sticker_sync_server
