// The sticker store's screens against a recording service: what each loads and shows, the
// favourites replaced after every change (nothing listed twice, the last removal empties the
// grid), a second tap ignored while the same request is under way, refused requests changing
// nothing, the picture upload's messages, the detail's button from the synced sets with one
// check mark a tap, where the screens lead, and pictures loaded only over http(s).
#include "FakeStickerStore.h"

#include "chatextras/stickers/EmojiDetailsViewController.h"
#include "chatextras/stickers/EmojiManaViewController.h"
#include "chatextras/stickers/EmojiViewController.h"
#include "chatextras/stickers/MoreNewHotViewController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "support/RouteRecorder.h"

namespace stickertest {
namespace {

// Replies stay in the test's hands: a request is recorded with its callback and stays under way
// until the test answers it, so the screen can be looked at before, between and after replies. The
// log's counts show what was asked, and the controller's own state shows what came of it.
class StickerStore : public StickerScreensTest {
protected:
    EmojiViewController* openStore() {
        auto* store = show<EmojiViewController, Routes::Emoji>();
        // Tile positions and heights come from the width, which the QML view reports when there is
        // one. Here it is set by hand, before any reply is answered. The null check leaves a
        // failed opening to the caller's assertion.
        if (store) store->setScreenWidth(375);
        return store;
    }
    // Ids in list order, so that a comparison catches a wrong order or a duplicate as well as a
    // missing favourite.
    static QList<qint64> ids(const EmojiViewController* store) {
        QList<qint64> out;
        for (const FavouriteSticker& f : store->collectList()) out << f.id;
        return out;
    }
};

TEST_F(StickerStore, TheMePagesRowOpensTheStoreByItsRouteName) {
    const QString name = QString::fromLatin1(Routes::Emoji::name);
    // The class is chosen at run time from the route's name, so the result comes back as the base
    // class, and only the cast tells the store from a placeholder.
    std::unique_ptr<BaseViewController> store(ViewControllerFactory::create(name, environment()));
    EXPECT_TRUE(qobject_cast<EmojiViewController*>(store.get()));
    // A stack without the store's service (nobody signed in) gets the placeholder.
    std::unique_ptr<BaseViewController> none(ViewControllerFactory::create(name, ScreenEnvironment{}));
    EXPECT_TRUE(qobject_cast<PlaceholderViewController*>(none.get()));
}

TEST_F(StickerStore, LoadsTheFavouritesAndTheSetsOnceWhenItLoads) {
    EmojiViewController* store = openStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->title(), QStringLiteral("表情"));
    // Both requests leave on loading; neither waits for the other's reply.
    EXPECT_EQ(store_->count("favoriteList"), 1);
    EXPECT_EQ(store_->count("sections"), 1);
    EXPECT_TRUE(store->favouritesShown());

    ASSERT_TRUE(FakeStickerStore::answer(store_->favouriteLists, true, favourites({11, 12, 13, 14, 15})));
    EXPECT_EQ(store->favourites()->count(), 5);
    // Four tiles fit in a row, so five favourites need two rows. The fifth, index 4, is column 0
    // of row 1: its x is the left margin of 20, its y one row height plus 2.
    EXPECT_DOUBLE_EQ(store->favouritesHeight(), 2 * store->rowHeight());
    const StickerTile& fifth = store->favourites()->at(4);
    EXPECT_DOUBLE_EQ(fifth.x, 20);
    EXPECT_DOUBLE_EQ(fifth.y, store->rowHeight() + 2);

    ASSERT_TRUE(FakeStickerStore::answer(store_->sectionLists, true,
                                         {{QStringLiteral("新品推荐"), summaries(3)},
                                          {QStringLiteral("热门排行"), summaries(6)},
                                          {QStringLiteral("第三"), summaries(2)}}));
    // Sections are told apart by position: the first fills the new sets, the second the hot ones.
    EXPECT_EQ(store->moreList().size(), 2);  // later sections are not shown
    EXPECT_EQ(store->newSets()->count(), 3);
    EXPECT_EQ(store->hotSets()->count(), 6);
    // The see-more row sits below the tiles at rows * (iconWidth + 5): three sets make one row,
    // six make two, which gives 2 * iconWidth + 10.
    EXPECT_DOUBLE_EQ(store->newSeeMoreY(), store->iconWidth() + 5);
    EXPECT_DOUBLE_EQ(store->hotSeeMoreY(), 2 * store->iconWidth() + 10);

    // Switching tabs fetches nothing.
    store->moreClick();
    EXPECT_FALSE(store->favouritesShown());
    store->fineClick();
    EXPECT_TRUE(store->favouritesShown());
    EXPECT_EQ(store_->count("favoriteList"), 1);
    EXPECT_EQ(store_->count("sections"), 1);
}

TEST_F(StickerStore, AnEmptyOrRefusedSectionsReplyKeepsTheDefaultTitles) {
    EmojiViewController* store = openStore();
    ASSERT_TRUE(FakeStickerStore::answer(store_->sectionLists, false));
    EXPECT_EQ(store->newTitle(), QStringLiteral("新品推荐"));
    EXPECT_EQ(store->hotTitle(), QStringLiteral("热门排行"));
    EXPECT_EQ(store->newSets()->count(), 0);
    // No sets is a case of its own: the row formula would give 0, but the see-more row stands at a
    // fixed 20.
    EXPECT_DOUBLE_EQ(store->newSeeMoreY(), 20);
    // The default title is translated when it is read, so it follows a language change with no new
    // request or reply. The language is a global setting and goes back to Chinese below, so that
    // the change does not leak into later tests.
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    EXPECT_EQ(store->newTitle(), QStringLiteral("New"));
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
}

TEST_F(StickerStore, RemovingAFavouriteReplacesTheListAndTheLastRemovalEmptiesIt) {
    EmojiViewController* store = openStore();
    ASSERT_TRUE(FakeStickerStore::answer(store_->favouriteLists, true, favourites({1, 2})));

    // The pop-up remembers the tapped tile: index 1 is the favourite with id 2, and that id, not
    // the index, goes into the request.
    store->iconClick(1);
    ASSERT_TRUE(store->popupOpen());
    EXPECT_TRUE(store->popupLoaded());  // the tile's picture
    store->delClick();
    EXPECT_FALSE(store->popupOpen());
    ASSERT_EQ(store_->count("delFavorite"), 1);
    EXPECT_EQ(store_->log->callsOf("delFavorite").last().value("id").toLongLong(), 2);
    ASSERT_TRUE(store_->answerFlag("delFavorite", true));
    // Success asks for the whole list again, and that reply replaces the old one: {1, 2} becomes
    // {1}. Appending it instead would give {1, 2, 1}.
    EXPECT_EQ(store_->count("favoriteList"), 2);
    ASSERT_TRUE(FakeStickerStore::answer(store_->favouriteLists, true, favourites({1})));
    EXPECT_EQ(ids(store), QList<qint64>{1});
    EXPECT_EQ(store->favourites()->count(), 1);

    store->iconClick(0);
    store->delClick();
    ASSERT_TRUE(store_->answerFlag("delFavorite", true));
    // A successful empty reply is a real answer and must clear the grid; taking it for "nothing
    // received" would leave the removed sticker on show. No tiles means no rows, so the height is
    // exactly 0.
    ASSERT_TRUE(FakeStickerStore::answer(store_->favouriteLists, true, {}));
    EXPECT_TRUE(store->collectList().isEmpty());
    EXPECT_EQ(store->favourites()->count(), 0);
    EXPECT_DOUBLE_EQ(store->favouritesHeight(), 0);
    EXPECT_TRUE(toasts().isEmpty());  // no toast after a removal
}

TEST_F(StickerStore, ASecondRemovalOfTheSameFavouriteWaitsForTheFirst) {
    EmojiViewController* store = openStore();
    ASSERT_TRUE(FakeStickerStore::answer(store_->favouriteLists, true, favourites({7, 8})));
    // Removing closes the pop-up, so each round has to open it again before deleting. The second
    // round asks for id 7 while the first request is unanswered, and is dropped.
    for (int tap = 0; tap < 2; ++tap) {
        store->iconClick(0);
        store->delClick();
    }
    EXPECT_EQ(store_->count("delFavorite"), 1);
    // Another favourite is another request.
    store->iconClick(1);
    store->delClick();
    // The guard is kept by favourite, not for the screen as a whole: id 8 goes out while id 7
    // still waits.
    EXPECT_EQ(store_->count("delFavorite"), 2);
    // Once answered, the same removal may be asked again.
    ASSERT_TRUE(store_->answerFlag("delFavorite", false));
    // The refusal answered the oldest request, the one for id 7, and so lifted its guard. If only
    // success lifted it, a refused favourite could not be tried again. A refusal fetches no new
    // list, so index 0 is still id 7.
    store->iconClick(0);
    store->delClick();
    EXPECT_EQ(store_->count("delFavorite"), 3);
}

TEST_F(StickerStore, ARefusedRemovalChangesNothing) {
    EmojiViewController* store = openStore();
    ASSERT_TRUE(FakeStickerStore::answer(store_->favouriteLists, true, favourites({3, 4})));
    store->iconClick(0);
    // Cancel closes the pop-up just as delete does, but must send nothing.
    store->cancelClick();
    EXPECT_FALSE(store->popupOpen());
    EXPECT_EQ(store_->count("delFavorite"), 0);
    store->iconClick(0);
    store->delClick();
    ASSERT_TRUE(store_->answerFlag("delFavorite", false));
    EXPECT_EQ(store_->count("favoriteList"), 1);  // no second fetch
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(ids(store), (QList<qint64>{3, 4}));
}

TEST_F(StickerStore, UploadingAPictureTellsEachOutcome) {
    // The rows follow the upload's stages in order: picking, preparing the file, uploading, adding
    // to the favourites. The optional fields say how far a row gets; an empty one means that its
    // stage must not be reached.
    struct Case {
        const char* what;
        QImage picture;
        std::optional<QString> prepared;
        std::optional<bool> uploaded;  // nothing: no upload
        std::optional<bool> added;     // nothing: no add
        QStringList toastsAfter;
        int fetches;  // favourite lists asked for after the first
    };
    QImage square(200, 200, QImage::Format_RGB32);
    square.fill(Qt::blue);
    const Case cases[] = {
        {"no picture", QImage(), QStringLiteral("a.jpg"), {}, {}, {QStringLiteral("表情选择失败!")}, 0},
        {"not prepared", square, std::nullopt, {}, {}, {QStringLiteral("要上传的文件准备失败，本次上传不能继续！")}, 0},
        {"refused upload", square, QStringLiteral("a.jpg"), false, {}, {}, 0},
        {"refused favourite", square, QStringLiteral("a.jpg"), true, false, {}, 0},
        {"added", square, QStringLiteral("a.jpg"), true, true, {QStringLiteral("添加成功")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store_->log->clear();
        // Time moves on so that the previous row's toast has expired; otherwise it would be
        // counted among this row's toasts.
        clock_->advance(5000);
        picker_->picture = c.picture;
        store_->prepared = c.prepared;
        EmojiViewController* store = openStore();
        // Opening the store asks for the favourites once. Clearing the log again drops that
        // request, so that the count compared with fetches holds only the reload after an added
        // picture.
        store_->log->clear();
        ASSERT_EQ(store->navigationItem()->rightItems().size(), 1);
        // Triggered through the bar item rather than by calling uploadClick(), so the wiring of
        // the button is tested too.
        store->navigationItem()->rightItems().first()->trigger();
        if (c.uploaded) {
            EXPECT_EQ(toasts(), QStringList{QStringLiteral("表情上传中..")});
            ASSERT_EQ(store_->count("uploadFavourite"), 1);
            EXPECT_EQ(store_->log->callsOf("uploadFavourite").last().value("fileName"), QStringLiteral("a.jpg"));
            // The two stages are answered separately. The loading HUD belongs to the upload alone:
            // it has to be gone once this reply is in, refused or not, while the reply about the
            // favourite is still open.
            store_->answerFlag("uploaded", *c.uploaded);
            EXPECT_FALSE(window_->toast()->kinds().contains(Toast::Loading));  // the HUD has gone
            if (c.added) store_->answerFlag("added", *c.added);
        } else {
            EXPECT_EQ(store_->count("uploadFavourite"), 0);
        }
        // The uploading message is gone by now, so only the outcome is left to read. The two
        // refused rows end with no toast, and only the last row fetches the favourites again.
        EXPECT_EQ(toasts(), c.toastsAfter);
        EXPECT_EQ(store_->count("favoriteList"), c.fetches);
        // A callback left over from this row could otherwise be answered in the next one.
        store_->flags.clear();
    }
    // The picker keeps its own count, untouched by clearing the log: five rows, each opening the
    // album once, even those that stop straight after it.
    EXPECT_EQ(picker_->albums, 5);
}

TEST_F(StickerStore, TheUploadHudGoesAlsoWhenTheScreenHasGone) {
    picker_->picture = QImage(50, 50, QImage::Format_RGB32);
    // A QPointer turns null when its object is destroyed, which lets the test make sure that the
    // screen has gone before it answers.
    QPointer<EmojiViewController> store = openStore();
    store->uploadClick();
    ASSERT_TRUE(window_->toast()->kinds().contains(Toast::Loading));
    // Dropping the navigation stack lets go of the screen while its upload is unanswered. The main
    // queue is drained so that work put off until then is done before the pointer is checked.
    stack_.nav.reset();
    testsupport::drainMainQueue();
    ASSERT_FALSE(store);
    // The HUD belongs to the window and outlives the screen, so the reply must take it down
    // without needing the controller. If it stayed, it would go on blocking a window with no
    // screen left to remove it.
    ASSERT_TRUE(store_->answerFlag("uploaded", true));
    EXPECT_FALSE(window_->toast()->kinds().contains(Toast::Loading));
    EXPECT_FALSE(window_->toast()->blocking());
    // The favourite's reply still arrives after the screen has gone, but the success toast is the
    // screen's to show, so none appears.
    ASSERT_TRUE(store_->answerFlag("added", true));
    EXPECT_EQ(toasts(), QStringList());
}

TEST_F(StickerStore, LeadsToTheSetListsAndToASetsDetail) {
    // The real screens are taken off the two routes so that the recorder can take their place and
    // keep the arguments of each opening.
    ViewControllerFactory::unroute<Routes::MoreNewHot>();
    ViewControllerFactory::unroute<Routes::EmojiDetails>();
    testsupport::RouteRecorder<Routes::MoreNewHot, Routes::EmojiDetails> screens;
    EmojiViewController* store = openStore();
    QList<StickerSetSummary> hot = summaries(2, QStringLiteral("热"));
    ASSERT_TRUE(FakeStickerStore::answer(store_->sectionLists, true,
                                         {{QStringLiteral("新品推荐"), summaries(1)}, {QStringLiteral("热门排行"), hot}}));
    // One list screen serves both kinds: the title is the section's own, and the type tells them
    // apart, "0" for new and "1" for hot.
    store->newClick();
    store->hotClick();
    ASSERT_EQ(screens.count<Routes::MoreNewHot>(), 2u);
    EXPECT_EQ(screens.opened<Routes::MoreNewHot>()[0].strTitle, QStringLiteral("新品推荐"));
    EXPECT_EQ(screens.opened<Routes::MoreNewHot>()[0].type, QStringLiteral("0"));
    EXPECT_EQ(screens.opened<Routes::MoreNewHot>()[1].strTitle, QStringLiteral("热门排行"));
    EXPECT_EQ(screens.opened<Routes::MoreNewHot>()[1].type, QStringLiteral("1"));

    // Indexes count from 0 within their own section: hot index 1 is the set with id 2. Index 5
    // lies past the end of the single new set and must open nothing, so the count stays at one.
    store->moreHotbqClick(1);
    store->moreNewbqClick(5);  // no such set
    ASSERT_EQ(screens.count<Routes::EmojiDetails>(), 1u);
    EXPECT_EQ(screens.last<Routes::EmojiDetails>().emojiSetId, QStringLiteral("2"));
    EXPECT_EQ(screens.last<Routes::EmojiDetails>().emojiSetName, QStringLiteral("热2"));
}

TEST_F(StickerStore, LoadsPicturesOnlyOverHttp) {
    EmojiViewController* store = openStore();
    // Two addresses that may be loaded, then one for each way of being turned down: a local file,
    // a bundled resource, a relative path, a script, and an http address without a host.
    const QList<FavouriteSticker> list = {{1, QStringLiteral("http://127.0.0.1/a.png")},
                                          {2, QStringLiteral("https://example.test/b.png")},
                                          {3, QStringLiteral("file:///etc/passwd")},
                                          {4, QStringLiteral("qrc:/secret.png")},
                                          {5, QStringLiteral("a.png")},
                                          {6, QStringLiteral("javascript:alert(1)")},
                                          {7, QStringLiteral("http:///nohost.png")}};
    ASSERT_TRUE(FakeStickerStore::answer(store_->favouriteLists, true, list));
    // This checks the loads asked for, not just the pictures shown: the other five addresses must
    // not reach the loader at all.
    EXPECT_EQ(loaded_, (QStringList{QStringLiteral("http://127.0.0.1/a.png"), QStringLiteral("https://example.test/b.png")}));
    for (int i = 2; i < list.size(); ++i) EXPECT_TRUE(store->favourites()->at(i).picture.isNull()) << i;
    // Its pop-up keeps the placeholder too.
    store->iconClick(2);
    EXPECT_TRUE(store->popupOpen());
    EXPECT_FALSE(store->popupLoaded());
    // Opening the pop-up must not start a load by another way, so the count stays at two.
    EXPECT_EQ(loaded_.size(), 2);
}

// ---- the set list ----

TEST_F(StickerStore, TheSetListShowsEverySetOfItsKindAndOpensOne) {
    ViewControllerFactory::unroute<Routes::EmojiDetails>();
    testsupport::RouteRecorder<Routes::EmojiDetails> screens;
    auto* list = show<MoreNewHotViewController, Routes::MoreNewHot>({QStringLiteral("热门排行"), QStringLiteral("1")});
    ASSERT_TRUE(list);
    list->setScreenWidth(375);
    EXPECT_EQ(list->title(), QStringLiteral("热门排行"));
    ASSERT_EQ(store_->count("sets"), 1);
    // The route's type "1" becomes the service's kind "hot".
    EXPECT_EQ(store_->log->callsOf("sets").last().value("kind"), QStringLiteral("hot"));
    ASSERT_TRUE(FakeStickerStore::answer(store_->setLists, true, summaries(7)));
    EXPECT_EQ(list->sets()->count(), 7);
    // Seven sets at four to a row make two rows. Index 6 is row 1, column 2, hence an x of 20 + 2
    // * rowHeight: the row height also serves as the step between columns.
    EXPECT_DOUBLE_EQ(list->gridHeight(), 2 * list->rowHeight());
    EXPECT_DOUBLE_EQ(list->sets()->at(6).x, 20 + 2 * list->rowHeight());
    list->iconClick(6);
    ASSERT_EQ(screens.count<Routes::EmojiDetails>(), 1u);
    EXPECT_EQ(screens.last<Routes::EmojiDetails>().emojiSetId, QStringLiteral("7"));
    EXPECT_EQ(screens.last<Routes::EmojiDetails>().emojiSetName, QStringLiteral("s7"));
}

// ---- the set detail ----

class StickerSetDetail : public StickerScreensTest {
protected:
    EmojiDetailsViewController* openSet(const QString& id = QStringLiteral("3")) {
        auto* detail = show<EmojiDetailsViewController, Routes::EmojiDetails>({id, QStringLiteral("糖果")});
        if (detail) detail->setScreenWidth(375);
        return detail;
    }
};

TEST_F(StickerSetDetail, TheButtonStartsFromTheSyncedSets) {
    // The synced sets are put in place before opening, and no reply is answered before added() is
    // read, so the button's first state has to come from them alone. Set 4 shows that this set's
    // own id counts, not merely that some set is present.
    store_->filedSets = {QStringLiteral("3")};
    EXPECT_TRUE(openSet(QStringLiteral("3"))->added());
    EXPECT_FALSE(openSet(QStringLiteral("4"))->added());
}

TEST_F(StickerSetDetail, EachTapOnTheButtonGivesOneCheckMarkAndTheRepliedState) {
    EmojiDetailsViewController* detail = openSet();
    EXPECT_EQ(detail->title(), QStringLiteral("糖果"));
    struct Step {
        std::optional<bool> whether;  // nothing: refused
        QString toast;
        bool added;
    };
    // Each row gives the service's reply and what must follow. The second is refused: the button
    // stays added even though the callback's second argument is false. The fourth replies false to
    // a button that is already off: a screen that merely flipped its state on success would end at
    // true, so the replied state has to win.
    const Step steps[] = {{true, QStringLiteral("添加成功"), true},
                          {std::nullopt, QString(), true},
                          {false, QStringLiteral("删除成功"), false},
                          {false, QStringLiteral("删除成功"), false}};
    int expectedToggles = 0;
    for (const Step& s : steps) {
        clock_->advance(5000);
        detail->uploadClick();
        detail->uploadClick();  // while the first is under way: ignored
        // Two taps raise the count by one. That it rises again in the next step shows that each
        // reply, the refusal included, frees the button.
        ASSERT_EQ(store_->count("toggleSet"), ++expectedToggles);
        EXPECT_EQ(store_->log->callsOf("toggleSet").last().value("setId"), QStringLiteral("3"));
        // The callback is taken out of the list before it is called, so the next step's request is
        // again the first in it.
        auto done = store_->toggles.takeFirst();
        done(s.whether.has_value(), s.whether.value_or(false));
        EXPECT_EQ(toasts(), s.toast.isEmpty() ? QStringList() : QStringList{s.toast});
        EXPECT_EQ(detail->added(), s.added);
    }
}

TEST_F(StickerSetDetail, AStickerIsAddedToTheFavouritesByItsPictureAddress) {
    EmojiDetailsViewController* detail = openSet();
    ASSERT_EQ(store_->count("setMembers"), 1);
    EXPECT_EQ(store_->log->callsOf("setMembers").last().value("setId"), QStringLiteral("3"));
    ASSERT_TRUE(FakeStickerStore::answer(store_->memberLists, true,
                                         {{301, QStringLiteral("http://127.0.0.1/s/1.png")},
                                          {302, QStringLiteral("http://127.0.0.1/s/2.png")}}));
    EXPECT_EQ(detail->stickers()->count(), 2);

    detail->iconClick(1);
    EXPECT_TRUE(detail->popupOpen());
    detail->addClick();
    // Adding closes the pop-up at once, without waiting for the reply, so the same sticker can be
    // opened and tapped again while the request is under way.
    EXPECT_FALSE(detail->popupOpen());
    detail->iconClick(1);
    detail->addClick();  // the same sticker again while the first is under way
    ASSERT_EQ(store_->count("addFavorite"), 1);
    // The request carries the picture's address, not the sticker's id 302.
    EXPECT_EQ(store_->log->callsOf("addFavorite").last().value("address"), QStringLiteral("http://127.0.0.1/s/2.png"));
    ASSERT_TRUE(store_->answerFlag("addFavorite", true));
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("添加成功")});

    // Answered: the same sticker may be added again; a refusal shows nothing of the screen's own.
    clock_->advance(5000);
    detail->iconClick(1);
    detail->addClick();
    ASSERT_EQ(store_->count("addFavorite"), 2);
    ASSERT_TRUE(store_->answerFlag("addFavorite", false));
    EXPECT_TRUE(toasts().isEmpty());
}

// ---- the management page ----

TEST_F(StickerStore, TheManagementPageShowsItsOneFixedGroup) {
    auto* page = show<EmojiManaViewController, Routes::EmojiMana>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), QStringLiteral("表情"));
    // The page's content is built in: no reply is answered here, yet its group is complete.
    ASSERT_EQ(page->months()->count(), 1);
    EXPECT_EQ(page->months()->at(0).title, QStringLiteral("8月"));
    EXPECT_EQ(page->months()->at(0).count, 36);
    // The row's height reaches the view through a model role, so it is read here from the model's
    // data rather than from the row's struct.
    EXPECT_DOUBLE_EQ(page->months()->data(page->months()->index(0), StickerMonthModel::roleNumber(2)).toDouble(), 885);
    page->imgClick(3);
    // Tapping a picture leads nowhere: the navigation stack must have logged nothing.
    EXPECT_TRUE(stack_.log->isEmpty());
}

}  // namespace
}  // namespace stickertest
