#pragma once
// The sticker store over the local server, for the flows and the screenshots: a user of the
// program's shared server (a demo user, or a new one a test registers), the store's real service
// over that user's REST client and chat-file uploads, and the sticker sync an account runs, which
// writes the sticker file (through the chat screens' writer) and is counted.

#include "FakeStickerStore.h"

#include "chat/stickers/StickerSets.h"
#include "engine/NeighbourServices.h"
#include "engine/StickerSync.h"
#include "server/ClientConfig.h"
#include "server/FileUploadHelper.h"
#include "storage/FileManager.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/DevUser.h"
#include "support/Wait.h"

namespace stickertest {

inline testsupport::DevServer& liveServer() {
    testsupport::DevServer::Options o;
    o.seedDemo = true;
    return testsupport::suiteDevServer(o);
}

struct LiveStickerUser {
    std::unique_ptr<testsupport::DevUser> user;
    std::shared_ptr<FileManager> files;
    StickerSync sync;
    int syncs = 0;
    std::shared_ptr<StickerStoreService> service;

    explicit LiveStickerUser(std::unique_ptr<testsupport::DevUser> signedIn) : user(std::move(signedIn)) {
        user->ip->BASE_URL_UPLOAD = liveServer().httpBase();
        files = std::make_shared<FileManager>(
            user->uid(), std::make_shared<FileManagerUploadHost>(TransferContext::fromSharedContext(*user)));
        StickerStoreService::Parts parts;
        parts.rest = [this] { return user->rest.get(); };
        parts.files = [this] { return files; };
        parts.uid = user->uid();
        parts.syncEmoji = [this] {
            ++syncs;
            sync.sync(user->rest.get(), user->uid());
        };
        service = StickerStoreService::over(std::move(parts));
    }

    // A demo user ("demo1", "demo2") or a new user of that account name.
    static std::unique_ptr<LiveStickerUser> demo(const QString& account) {
        return std::make_unique<LiveStickerUser>(testsupport::DevUser::signIn(liveServer(), account));
    }
    static std::unique_ptr<LiveStickerUser> fresh(const QString& account) {
        testsupport::DevUser anonymous;
        anonymous.ip->BASE_URL = liveServer().httpBase();
        anonymous.post(QStringLiteral("api/auth/addUser"),
                       {{"mobile", account}, {"password", "pw-123456"}, {"nickname", account}});
        return demo(account);
    }

    // The server's answers, as the user.
    QVariantList favourites() {
        return user->post(QStringLiteral("api/favorite/favoriteList"), {{"userUid", user->uid()}}).data.toList();
    }
    QStringList ownedSets() {
        QStringList ids;
        for (const QVariant& set : user->post(QStringLiteral("api/emoji/emojiAll"), {{"userUid", user->uid()}}).data.toList())
            if (set.toMap().value("id").toString() != u"0") ids << set.toMap().value("id").toString();
        return ids;
    }
};

// The sticker file as the last sync wrote it.
inline QStringList favouritesInStickerFile() {
    QStringList images;
    const QList<chat::EmojiSet> sets = chat::StickerSetFile::readSecData();
    if (sets.size() > 1 && sets[1].isCustomEmoji)
        for (qsizetype i = 1; i < sets[1].emoticons.size(); ++i) images << sets[1].emoticons[i].toMap().value("image").toString();
    return images;
}

class StickerLiveTest : public StickerScreensTest {
protected:
    StickerLiveTest() {
        realImages_ = true;
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        const auto loaded = ClientConfig::load(liveServer().clientConfigPath());
        EXPECT_TRUE(loaded.config.has_value());
        if (loaded.config) ClientConfig::install(*loaded.config);
        EngineServices services;
        services.writeEmojiSets = [](const QVariantList& sets) { chat::StickerSetFile::writeDataArr(sets); };
        EngineServices::install(services);
    }
    ~StickerLiveTest() override {
        stack_.nav.reset();
        live_.reset();
        EngineServices::reset();
        SecretStore::setShared(nullptr);
    }
    // The screens' service is the user's.
    LiveStickerUser& use(std::unique_ptr<LiveStickerUser> user) {
        live_ = std::move(user);
        stack_.services.set<StickerStoreService>(live_->service);
        return *live_;
    }
    // A new user whose account name is unique in the program's run.
    static QString newAccount() {
        static int n = 0;
        return QStringLiteral("stk%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
    }

    std::unique_ptr<LiveStickerUser> live_;
};

}  // namespace stickertest
