// The sticker store's views as the navigation stack shows them, over the demo user's stickers on
// the local server, in Chinese and in English: each loads without a QML warning, lays out from its
// controller, answers taps through its controller, and is written as a screenshot
// (sticker-store-*.png). Server texts show as plain text.
#include "LiveStickerStore.h"

#include "chatextras/stickers/EmojiDetailsViewController.h"
#include "chatextras/stickers/EmojiManaViewController.h"
#include "chatextras/stickers/EmojiViewController.h"
#include "chatextras/stickers/MoreNewHotViewController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"

#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickItem>

namespace stickertest {
namespace {

using testsupport::NoAnimations;

// Runs the screens with their QML. A test opens a route, waits until the data it needs has
// arrived, finds items by objectName and compares them with the controller, which holds the layout
// figures. Each language gets a harness of its own, so warnings and windows of one run do not mix
// with the other's.
class StickerStoreViews : public StickerLiveTest {
protected:
    // The route's screen pushed over a tab's root, as the me page opens the store, and the
    // navigation view loaded.
    template <class Screen, class R>
    Screen* open(testsupport::QmlHarness& h, const typename R::Args& args = {}) {
        stack_.show(new PlaceholderViewController(QStringLiteral("MineViewController"), true));
        // This has to come before the route is opened: without the store's service in the
        // environment the factory gives a placeholder, and the cast below would yield null.
        stack_.nav->setEnvironment(environment());
        auto* screen = qobject_cast<Screen*>(ViewControllerFactory::open<R>(stack_.nav.get(), args, false));
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function
        // returning void; callers assert on the returned pointer instead.
        EXPECT_TRUE(screen) << R::name;
        EXPECT_TRUE(testsupport::loadNavigationView(h, stack_.nav.get()));
        return screen;
    }
    void inBothLanguages(const std::function<void(const QString& language)>& check) {
        for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
            SCOPED_TRACE(language.toStdString());
            // Set before the check opens its screen, so that the screen is built in this language.
            // An ASSERT inside the check returns from that lambda only, so a failure in Chinese
            // does not keep the English run from happening.
            MLXLanguageManager::setUserLanguage(language);
            check(language);
        }
    }
    void shoot(testsupport::QmlHarness& h, const QString& name, const QString& language) {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        // Pending layout and drawing are let finish first, or the picture could show a half-built
        // screen.
        h.settle();
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/sticker-store-%1-%2.png").arg(name, language)));
        // The harness keeps its warnings from the start, so one raised in any earlier step fails
        // here, with the screenshot's name to place it.
        EXPECT_EQ(h.warnings(), QStringList()) << name.toStdString();
    }
    // Every tile of the model has its picture.
    static bool allLoaded(StickerTileModel* tiles) {
        for (const StickerTile& t : tiles->rows())
            if (t.picture.isNull()) return false;
        // An empty model counts as not loaded. Otherwise a wait on this would end at once, before
        // the first reply had filled the tiles.
        return tiles->count() > 0;
    }
    static QString textOf(testsupport::QmlHarness& h, const QString& objectName) {
        QQuickItem* item = h.find(objectName);
        // The marker tells a missing item from one whose text is empty.
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    // A tap at a point of the window (the harness taps items at their centre).
    static void tapAt(QQuickWindow& window, QPointF at) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // Qt gives the buttons held after the event: the left one on the press, none on the
            // release. The point serves as both local and window position, since the window itself
            // receives the event.
            QMouseEvent event(type, at, at, window.mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QGuiApplication::sendEvent(&window, &event);
        }
    }
    static bool shown(testsupport::QmlHarness& h, const QString& objectName) {
        QQuickItem* item = h.find(objectName);
        // A missing item counts as not shown. An item's visibility includes that of its parents,
        // so a hidden page hides what is in it.
        return item && item->isVisible();
    }
};

TEST_F(StickerStoreViews, TheStoresTwoTabsAndTheFavouritePopup) {
    NoAnimations still;
    use(LiveStickerUser::demo(QStringLiteral("demo1")));
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        EmojiViewController* store = open<EmojiViewController, Routes::Emoji>(h);
        ASSERT_TRUE(store);
        EXPECT_DOUBLE_EQ(store->screenWidth(), 375);  // the view reports its width
        // Replies and pictures come from the server in their own time, so the test waits for the
        // condition itself, for up to 20000 ms, instead of a fixed pause.
        ASSERT_TRUE(testsupport::waitUntil([&] { return allLoaded(store->favourites()); }, 20000));
        ASSERT_TRUE(testsupport::waitUntil([&] { return allLoaded(store->newSets()) && allLoaded(store->hotSets()); }, 20000));
        EXPECT_TRUE(shown(h, "favouritesGrid"));
        EXPECT_FALSE(shown(h, "setsPage"));
        QQuickItem* second = h.find(QStringLiteral("favourite1"));
        ASSERT_TRUE(second);
        // The x is read from the parent, which places the tile; the named item sits inside it.
        // Index 1 is column 1, so the margin of 20 plus one row height.
        EXPECT_DOUBLE_EQ(second->parentItem()->x(), 20 + store->rowHeight());
        EXPECT_DOUBLE_EQ(second->width(), store->iconWidth());
        shoot(h, "favourites", language);

        ASSERT_TRUE(h.click(QStringLiteral("favourite1")));
        h.settle();
        EXPECT_TRUE(store->popupOpen());
        EXPECT_TRUE(shown(h, "popupAction"));
        shoot(h, "favourite-popup", language);
        ASSERT_TRUE(h.click(QStringLiteral("popupCancel")));
        // Bindings are given time to follow the controller before the view is read again.
        h.settle();
        EXPECT_FALSE(store->popupOpen());

        ASSERT_TRUE(h.click(QStringLiteral("moreButton")));
        h.settle();
        EXPECT_FALSE(store->favouritesShown());
        EXPECT_TRUE(shown(h, "setsPage"));
        EXPECT_EQ(textOf(h, "newSectionTitle"), store->newTitle());
        QQuickItem* seeMore = h.find(QStringLiteral("hotSectionSeeMore"));
        ASSERT_TRUE(seeMore);
        // The y worked out by the controller must be the one the view uses, or the row would
        // overlap the tiles or drift from them.
        EXPECT_DOUBLE_EQ(seeMore->y(), store->hotSeeMoreY());
        shoot(h, "sets", language);
        ASSERT_TRUE(h.click(QStringLiteral("fineButton")));
        EXPECT_TRUE(store->favouritesShown());
    });
}

TEST_F(StickerStoreViews, TheSetListOpenedFromSeeMore) {
    NoAnimations still;
    use(LiveStickerUser::demo(QStringLiteral("demo1")));
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        EmojiViewController* store = open<EmojiViewController, Routes::Emoji>(h);
        ASSERT_TRUE(store);
        // The see-more row moves with the number of sets, so they must have arrived before it is
        // tapped.
        ASSERT_TRUE(testsupport::waitUntil([&] { return store->newSets()->count() > 0; }, 20000));
        ASSERT_TRUE(h.click(QStringLiteral("moreButton")));
        h.settle();
        ASSERT_TRUE(h.click(QStringLiteral("newSectionSeeMore")));
        h.settle();
        // The tap has to push the screen by itself, so it is taken from the top of the stack
        // instead of being opened by the test.
        auto* list = qobject_cast<MoreNewHotViewController*>(stack_.nav->topViewController());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->title(), language == u"en" ? QStringLiteral("New") : QStringLiteral("新品推荐"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return allLoaded(list->sets()); }, 20000));
        EXPECT_EQ(list->sets()->count(), 6);
        shoot(h, "set-list", language);
        ASSERT_TRUE(h.click(QStringLiteral("set2")));
        h.settle();
        auto* detail = qobject_cast<EmojiDetailsViewController*>(stack_.nav->topViewController());
        ASSERT_TRUE(detail);
        // Object names count from 0: "set2" is the third set, and the detail must carry that set's
        // name.
        EXPECT_EQ(detail->emojiSetName(), list->moreAllList().at(2).emojiSetName);
    });
}

TEST_F(StickerStoreViews, TheSetDetailAndItsPopup) {
    NoAnimations still;
    use(LiveStickerUser::demo(QStringLiteral("demo1")));
    // What the account's sync wrote: demo1 owns the first set.
    live_->sync.sync(live_->user->rest.get(), live_->user->uid());
    // The detail takes its button's first state from the synced sets, so set 1 must be in the file
    // before any detail is opened; otherwise its button would start as not added.
    ASSERT_TRUE(testsupport::waitUntil([] { return StickerStoreService::setsInStickerFile().contains(QStringLiteral("1")); }, 20000));
    inBothLanguages([&](const QString& language) {
        // Two sets, one for each state of the button: 1 is among the synced sets, 5 is not.
        for (const auto& [id, name, added] : {std::tuple{"1", "几何", true}, {"5", "花园", false}}) {
            SCOPED_TRACE(id);
            testsupport::QmlHarness h;
            auto* detail = open<EmojiDetailsViewController, Routes::EmojiDetails>(
                h, {QString::fromLatin1(id), QString::fromUtf8(name)});
            ASSERT_TRUE(detail);
            EXPECT_EQ(detail->added(), added);
            const QString button = textOf(h, "addButtonTitle");
            EXPECT_EQ(button, added ? mlxTr(QStringLiteral("已经添加")) : mlxTr(QStringLiteral("添 加")));
            EXPECT_EQ(textOf(h, "setName"), QString::fromUtf8(name));
            ASSERT_TRUE(testsupport::waitUntil([&] { return allLoaded(detail->stickers()); }, 20000));
            shoot(h, added ? QStringLiteral("detail-added") : QStringLiteral("detail"), language);
            // The pop-up part runs once per language, on the set that is not added.
            if (added) continue;
            ASSERT_TRUE(h.click(QStringLiteral("sticker3")));
            h.settle();
            EXPECT_TRUE(detail->popupOpen());
            // The pop-up's picture is waited for separately, so that the screenshot does not catch
            // the placeholder.
            ASSERT_TRUE(testsupport::waitUntil([&] { return detail->popupLoaded(); }, 20000));
            shoot(h, "detail-popup", language);
            // A tap on the shade closes it, adding nothing.
            tapAt(h.window(), QPointF(40, 600));
            h.settle();
            EXPECT_FALSE(detail->popupOpen());
            // The sync that the test itself asked for above is not in this count, so zero means
            // that nothing since then has led to another.
            EXPECT_EQ(live_->syncs, 0);
        }
    });
}

TEST_F(StickerStoreViews, TheManagementPage) {
    NoAnimations still;
    // No user is signed in for this page, since its one group is built in and needs nothing from
    // the server.
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* page = open<EmojiManaViewController, Routes::EmojiMana>(h);
        ASSERT_TRUE(page);
        // The object name is built from the untranslated title, so the row is found under the same
        // name in both languages, while its label reads "Aug" in English.
        QQuickItem* row = h.find(QStringLiteral("month_8月"));
        ASSERT_TRUE(row);
        EXPECT_DOUBLE_EQ(row->height(), 885);
        // Pictures are numbered from 0, so number 35 is the last of the group's 36; finding it
        // once shows that the row was filled to its end.
        EXPECT_EQ(h.findAll(QStringLiteral("manaPicture35")).size(), 1);
        EXPECT_EQ(textOf(h, "monthTitle"), language == u"en" ? QStringLiteral("Aug") : QStringLiteral("8月"));
        // The tap changes nothing to check directly, but the screenshot that follows fails if it
        // raised a QML warning.
        ASSERT_TRUE(h.click(QStringLiteral("manaPicture0")));
        shoot(h, "management", language);
    });
}

// ---- server texts, with the recording service ----

class StickerStoreTexts : public StickerScreensTest {};

// The recording service is used because the test has to choose the section's title itself, which
// the demo data does not allow. One section is enough: the first one in the reply gives the new
// sets their title.
TEST_F(StickerStoreTexts, ServerNamesShowAsPlainText) {
    NoAnimations still;
    testsupport::QmlHarness h;
    stack_.show(new PlaceholderViewController(QStringLiteral("MineViewController"), true));
    stack_.nav->setEnvironment(environment());
    auto* store = qobject_cast<EmojiViewController*>(ViewControllerFactory::open<Routes::Emoji>(stack_.nav.get(), {}, false));
    ASSERT_TRUE(store);
    ASSERT_TRUE(testsupport::loadNavigationView(h, stack_.nav.get()));
    ASSERT_TRUE(FakeStickerStore::answer(store_->sectionLists, true, {{QStringLiteral("<b>新</b>"), summaries(1)}}));
    ASSERT_TRUE(h.click(QStringLiteral("moreButton")));
    h.settle();
    QQuickItem* title = h.find(QStringLiteral("newSectionTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("<b>新</b>"));
    // The text property holds the same string whether or not the tags are rendered, so the format
    // has to be checked as well: only plain text shows "<b>" as written.
    EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(h.warnings(), QStringList());
}

}  // namespace
}  // namespace stickertest
