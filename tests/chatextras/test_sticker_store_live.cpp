// The sticker store's flows against the local server, each as a new user: a sticker added from a
// set's detail reaches the favourites and the rewritten sticker file, removals leave nothing
// behind, an album picture uploads and is listed, the upload layer refuses empty and oversized
// pictures with its own texts, the set toggle answers "添加成功" then "删除成功" with "emojiAll"
// following, a refused request changes and syncs nothing, and a double tap sends one request.
#include "LiveStickerStore.h"

#include "chatextras/stickers/EmojiDetailsViewController.h"
#include "chatextras/stickers/EmojiViewController.h"
#include "shell/routes/ChatExtrasRoutes.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace stickertest {
namespace {

// Shared steps for flows against a real local server. Replies arrive at their own pace, so tests
// poll with waitUntil instead of assuming an order. Two toast lists are looked at: toasts() for
// what the screens say, and the user's own list for messages from the REST and upload layers.
class StickerStoreLive : public StickerLiveTest {
protected:
    EmojiViewController* openStore() {
        auto* store = show<EmojiViewController, Routes::Emoji>();
        // The width is set by hand to 375. If the screen did not open, null is passed on and the
        // caller's next use of it will fail.
        if (store) store->setScreenWidth(375);
        return store;
    }
    EmojiDetailsViewController* openSet(const QString& id, const QString& name = QStringLiteral("糖果")) {
        auto* detail = show<EmojiDetailsViewController, Routes::EmojiDetails>({id, name});
        if (detail) detail->setScreenWidth(375);
        return detail;
    }
    static QStringList urls(const QList<FavouriteSticker>& list) {
        QStringList out;
        for (const FavouriteSticker& f : list) out << f.favoriteUrl;
        return out;
    }
    // The toggle's reply has come and its sync has written the file.
    bool toggled(EmojiDetailsViewController* detail, const QString& set, bool added) {
        // Both conditions are needed: the reply ends the in-flight state, but the sticker file is
        // rewritten afterwards by the sync. Comparing contains() with added lets the same helper
        // wait for a set to appear or to vanish. It returns false after 20 seconds.
        return testsupport::waitUntil([&] {
            return !detail->inFlight(QStringLiteral("toggleSet")) &&
                   StickerStoreService::setsInStickerFile().contains(set) == added;
        }, 20000);
    }
};

TEST_F(StickerStoreLive, AStickerAddedFromASetReachesTheFavouritesAndTheStickerFile) {
    // A new account starts without favourites or sets, so exact counts can be expected regardless
    // of earlier runs.
    LiveStickerUser& me = use(LiveStickerUser::fresh(newAccount()));
    EmojiDetailsViewController* detail = openSet(QStringLiteral("3"));
    // Set 3 has five stickers on the local server. The list must be there before its second entry
    // is read.
    ASSERT_TRUE(testsupport::waitUntil([&] { return detail->emojiList().size() == 5; }, 20000));
    const QString image = detail->emojiList().at(1).image;

    // The tap opens the popup for sticker 1, and addClick adds the sticker the popup shows, so the
    // order of the two calls matters.
    detail->iconClick(1);
    ASSERT_TRUE(detail->popupOpen());
    detail->addClick();
    // Requests are tracked by a key that includes the picture's address, so the wait concerns this
    // very sticker.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !detail->inFlight(QStringLiteral("addFavorite:") + image); }, 20000));
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("添加成功")});
    EXPECT_EQ(me.syncs, 1);
    // The file is written after the reply, by the sync, and therefore gets a wait of its own.
    EXPECT_TRUE(testsupport::waitUntil([&] { return favouritesInStickerFile() == QStringList{image}; }, 20000));

    EmojiViewController* store = openStore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !store->collectList().isEmpty(); }, 20000));
    EXPECT_EQ(urls(store->collectList()), QStringList{image});
    // The list holds addresses first; the picture itself is downloaded later and fills the row
    // when it arrives.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !store->favourites()->at(0).picture.isNull(); }, 20000));
}

TEST_F(StickerStoreLive, RemovingAFavouriteOrTheLastLeavesNothingBehind) {
    LiveStickerUser& me = use(LiveStickerUser::fresh(newAccount()));
    const QString base = liveServer().httpBase() + QStringLiteral("/stickers/6/");
    // These favourites are posted straight to the server, past the sticker service, so they add
    // nothing to me.syncs. The 2 expected at the end stands for the two removals alone.
    for (const char* file : {"1.png", "2.png"})
        ASSERT_TRUE(me.user->post(QStringLiteral("api/favorite/addFavorite"),
                                  {{"userUid", me.user->uid()}, {"favoriteType", "0"}, {"favoriteUrl", base + file}}).ok);
    EmojiViewController* store = openStore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return store->collectList().size() == 2; }, 20000));
    EXPECT_EQ(urls(store->collectList()), (QStringList{base + "2.png", base + "1.png"}));  // the newest first

    // Removes the first row twice: two favourites become one, then none. The second round covers
    // removing the last one, where list, height and file must all end up empty.
    for (int left = 1; left >= 0; --left) {
        SCOPED_TRACE(left);
        store->iconClick(0);
        store->delClick();
        ASSERT_TRUE(testsupport::waitUntil([&] { return store->collectList().size() == left; }, 20000));
        // After each removal the rows, the server and the sticker file have to agree on the number
        // left.
        EXPECT_EQ(store->favourites()->count(), left);
        EXPECT_EQ(me.favourites().size(), left);
        EXPECT_TRUE(testsupport::waitUntil([&] { return favouritesInStickerFile().size() == left; }, 20000));
    }
    EXPECT_EQ(urls(store->collectList()), QStringList());
    EXPECT_DOUBLE_EQ(store->favouritesHeight(), 0);
    EXPECT_EQ(me.syncs, 2);
    // A removal that works is silent, unlike an addition.
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(StickerStoreLive, AnAlbumPictureUploadsAndIsListed) {
    LiveStickerUser& me = use(LiveStickerUser::fresh(newAccount()));
    // Deliberately smaller than the prepared size: a 300 × 300 square must come back as 1000 ×
    // 1000, enlarged with its proportions kept.
    QImage square(300, 300, QImage::Format_RGB32);
    square.fill(QColor(0x33, 0x99, 0xCC));
    picker_->picture = square;
    EmojiViewController* store = openStore();
    // The bar button starts the album flow, and the fake picker supplies the square. The uploading
    // text is expected at once, before anything has come back from the server.
    store->navigationItem()->rightItems().first()->trigger();
    EXPECT_TRUE(toasts().contains(QStringLiteral("表情上传中..")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return store->collectList().size() == 1; }, 20000));
    EXPECT_FALSE(window_->toast()->kinds().contains(Toast::Loading));
    EXPECT_TRUE(toasts().contains(QStringLiteral("添加成功")));
    EXPECT_EQ(me.syncs, 1);
    const QString address = store->collectList().first().favoriteUrl;
    EXPECT_TRUE(address.startsWith(liveServer().httpBase()));
    // The stored picture is the prepared one: 1000 wide.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !store->favourites()->at(0).picture.isNull(); }, 20000));
    EXPECT_EQ(store->favourites()->at(0).picture.size(), QSize(1000, 1000));
    EXPECT_TRUE(testsupport::waitUntil([&] { return favouritesInStickerFile() == QStringList{address}; }, 20000));
}

TEST_F(StickerStoreLive, EmptyAndOversizedPicturesGetTheUploadLayersTexts) {
    LiveStickerUser& me = use(LiveStickerUser::fresh(newAccount()));
    // Noise does not compress: 1000 × 5000 of it is well over 2 MiB as JPEG.
    QImage noise(1000, 5000, QImage::Format_RGB32);
    // A fixed seed gives the same noise, and so much the same file size, on each run.
    QRandomGenerator random(54);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        // The OR sets the top byte to 0xFF, so each pixel is opaque and the random bits affect the
        // colours only.
        for (int x = 0; x < noise.width(); ++x) line[x] = random.generate() | 0xFF000000u;
    }
    picker_->picture = noise;
    EmojiViewController* store = openStore();
    store->navigationItem()->rightItems().first()->trigger();
    // The refusal comes from the upload layer and is therefore looked for in the user's toast
    // list, not in the window's.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !me.user->toasts.shown.isEmpty(); }, 5000));
    EXPECT_EQ(me.user->toasts.shown, QStringList{QStringLiteral("发送的图片过大，发送失败！")});
    EXPECT_FALSE(window_->toast()->kinds().contains(Toast::Loading));  // the HUD has gone

    // A prepared file that is empty.
    QDir().mkpath(FileManager::getSendPicSavedDir());
    QFile empty(FileManager::getSendPicSavedDirHasSlash() + QStringLiteral("empty.jpg"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // An optional tells a callback that never ran from one that reported false.
    std::optional<bool> uploaded;
    bool added = false;
    // Goes to the service directly with a file name, as the picker route would prepare a picture
    // first and could not produce an empty file. The result is expected by the time the call
    // returns; the toast may come later.
    me.service->uploadFavourite(QStringLiteral("empty.jpg"), [&](bool ok) { uploaded = ok; }, [&](bool) { added = true; });
    ASSERT_TRUE(uploaded.has_value());
    EXPECT_FALSE(*uploaded);
    ASSERT_TRUE(testsupport::waitUntil([&] { return me.user->toasts.shown.size() == 2; }, 5000));
    EXPECT_EQ(me.user->toasts.shown,
              (QStringList{QStringLiteral("发送的图片过大，发送失败！"), QStringLiteral("发送的图片文件大小为0，发送失败！")}));

    // Gives a late callback the chance to run, so that added staying false means something.
    testsupport::drainMainQueue();
    EXPECT_FALSE(added);
    EXPECT_EQ(me.syncs, 0);
    EXPECT_TRUE(me.favourites().isEmpty());
    EXPECT_TRUE(store->collectList().isEmpty());
}

TEST_F(StickerStoreLive, TogglingASetTwiceAddsThenRemovesItAndEmojiAllFollows) {
    LiveStickerUser& me = use(LiveStickerUser::fresh(newAccount()));
    EmojiDetailsViewController* detail = openSet(QStringLiteral("4"), QStringLiteral("星空"));
    // The starting state must be known, because uploadClick is a toggle: it adds a set the user
    // lacks and removes one the user has.
    EXPECT_FALSE(detail->added());

    detail->uploadClick();
    ASSERT_TRUE(toggled(detail, QStringLiteral("4"), true));
    EXPECT_TRUE(detail->added());
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("添加成功")});
    EXPECT_EQ(me.ownedSets(), QStringList{"4"});
    // Opened again, the detail starts from the synced sets.
    EXPECT_TRUE(openSet(QStringLiteral("4"), QStringLiteral("星空"))->added());

    // The clock moves on by 5000 before the second toggle. The toast check below expects the
    // removal text alone, without the earlier "添加成功".
    clock_->advance(5000);
    detail = openSet(QStringLiteral("4"), QStringLiteral("星空"));
    detail->uploadClick();
    ASSERT_TRUE(toggled(detail, QStringLiteral("4"), false));
    EXPECT_FALSE(detail->added());
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("删除成功")});
    EXPECT_EQ(me.ownedSets(), QStringList());
    // One sync for adding and one for removing; opening the detail again must not cause another.
    EXPECT_EQ(me.syncs, 2);
}

TEST_F(StickerStoreLive, ARefusedRequestNeitherChangesNorSyncsAnything) {
    LiveStickerUser& me = use(LiveStickerUser::fresh(newAccount()));
    // A second account owns the favourite that the first one will try to delete. Its id is read
    // back from the server, since the server assigns it.
    auto other = LiveStickerUser::fresh(newAccount());
    ASSERT_TRUE(other->user->post(QStringLiteral("api/favorite/addFavorite"),
                                  {{"userUid", other->user->uid()}, {"favoriteType", "0"},
                                   {"favoriteUrl", liveServer().httpBase() + QStringLiteral("/stickers/2/2.png")}}).ok);
    const qint64 theirs = other->favourites().value(0).toMap().value("id").toLongLong();

    // A set the server does not offer.
    EmojiDetailsViewController* detail = openSet(QStringLiteral("99"), QStringLiteral("无"));
    // The toggle still goes out for an unknown set, and the screen must not show it as added
    // before the server agrees.
    detail->uploadClick();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !detail->inFlight(QStringLiteral("toggleSet")); }, 20000));
    EXPECT_FALSE(detail->added());
    // The server's reason, from the REST client, for the set's stickers and for the toggle.
    EXPECT_EQ(me.user->toasts.shown, (QStringList{QStringLiteral("no such sticker set"), QStringLiteral("no such sticker set")}));
    EXPECT_TRUE(toasts().isEmpty());

    // Another user's favourite.
    std::optional<bool> removed;
    // The id exists but belongs to the other account. The callback must report false, and the
    // owner must still have the favourite.
    me.service->delFavorite(theirs, [&](bool ok) { removed = ok; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return removed.has_value(); }, 20000));
    EXPECT_FALSE(*removed);
    EXPECT_EQ(other->favourites().size(), 1);

    // Covers both refusals at once: a sync follows a successful change only.
    EXPECT_EQ(me.syncs, 0);
    EXPECT_EQ(me.ownedSets(), QStringList());
    EXPECT_TRUE(me.favourites().isEmpty());
}

TEST_F(StickerStoreLive, ADoubleTapSendsOneRequest) {
    LiveStickerUser& me = use(LiveStickerUser::fresh(newAccount()));
    EmojiDetailsViewController* detail = openSet(QStringLiteral("5"), QStringLiteral("花园"));
    // The second tap comes before the first reply can have been handled, while the toggle is still
    // in flight, and has to be dropped.
    detail->uploadClick();
    detail->uploadClick();
    ASSERT_TRUE(toggled(detail, QStringLiteral("5"), true));
    testsupport::drainMainQueue();
    // Two requests would have added the set and removed it again.
    EXPECT_EQ(me.ownedSets(), QStringList{"5"});
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("添加成功")});
    EXPECT_EQ(me.syncs, 1);

    ASSERT_TRUE(testsupport::waitUntil([&] { return detail->emojiList().size() == 6; }, 20000));
    const QString image = detail->emojiList().at(0).image;
    // The same double tap through the popup. The request key holds the picture's address, so the
    // second addClick finds the first one still running.
    for (int tap = 0; tap < 2; ++tap) {
        detail->iconClick(0);
        detail->addClick();
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return !detail->inFlight(QStringLiteral("addFavorite:") + image); }, 20000));
    EXPECT_EQ(me.favourites().size(), 1);
    // One sync for the set and one for the favourite; a repeated request would have made it three.
    EXPECT_EQ(me.syncs, 2);
}

}  // namespace
}  // namespace stickertest
