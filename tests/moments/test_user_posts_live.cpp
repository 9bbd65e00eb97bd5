// One user's posts, the album, the picture pager and the post detail against the local server,
// demo1 signed in with 45 seeded posts of demo1 and demo2: the album's months, the own list by
// year, a praise and a comment in the pager seen in the detail, a deletion from the detail opened
// by the pager, demo2's list as demo1 sees it, and the screenshots in Chinese and English.
#include "chat/stickers/ChatStickerCatalog.h"
#include "chat/stickers/StickerSets.h"
#include "engine/EngineFixture.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/MLXLanguageManager.h"
#include "moments/MomentsScreens.h"
#include "moments/album/PhotoAlbumViewController.h"
#include "moments/detail/UserCircleFriendDetailVC.h"
#include "moments/pager/UserCircleFriendImgDetailVC.h"
#include "moments/simple/FriendCircleViewController.h"
#include "moments/user/UserCircleFriendsController.h"
#include "shell/app/AvatarSource.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/services/ContactsService.h"
#include "shell/services/ProfileService.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "ui/PictureImageProvider.h"

#include <QDir>
#include <QQuickItem>

using namespace moments;

namespace user_posts_live_test {

// Runs the same screens over a signed-in account and a real server. Replies arrive asynchronously,
// so the tests wait on a visible condition before checking, and expectations lean on order and
// ownership rather than on exact seeded texts.
class UserPostsLive : public enginetest::EngineTest {
protected:
    // The seeding arguments go to the server when the base fixture starts it.
    QStringList serverArgs() const override { return {QStringLiteral("--seed-demo-moments"), QStringLiteral("45")}; }

    // Each test calls this itself, which lets Screenshots empty the sticker sets beforehand.
    // Signing in comes first because the services are built over the account, and all of them are
    // registered before the first screen goes up.
    void start() {
        signIn();
        moments::install();
        shell::installPictureSource();
        // Kept in the fixture as well as registered, since the tests ask it directly about praises
        // in flight and about pages no screen would request.
        service = MomentsService::overAccount(account);
        stack.window = &window;
        stack.services.set<MomentsService>(service);
        stack.services.set<StickerCatalog>(std::make_shared<chat::ChatStickerCatalog>());
        stack.services.set<ProfileService>(ProfileService::overAccount(account));
        stack.services.set<ContactsService>(ContactsService::overAccount(account));
        stack.show(new PlaceholderViewController(QStringLiteral("Root")));
    }
    template <class T>
    T* top() {
        // Null when the top screen is of another class, so a test checks the result before relying
        // on a screen change.
        return qobject_cast<T*>(stack.nav->topViewController());
    }
    // Needs both conditions: a refresh can leave earlier posts in the list, so being filled does
    // not show that it is done. An empty result never satisfies it and runs into the 20 seconds,
    // so it suits only lists known to have posts.
    static bool loaded(UserCircleFriendsController* s) {
        return testsupport::waitUntil([s] { return !s->refreshing() && !s->friendCircleList().isEmpty(); }, 20000);
    }
    RosterElementEntityPtr demo2Roster() const {
        auto r = std::make_shared<RosterElementEntity>();
        r->user_uid = demo2.uid;
        r->nickname = QStringLiteral("Demo Two");
        return r;
    }

    std::shared_ptr<MomentsService> service;
    // Destroyed after the stack, which keeps its address.
    UIWindow window;
    testsupport::ScreenStack stack;
};

TEST_F(UserPostsLive, AlbumOwnPostsPagerAndDetailOnTheSamePost) {
    start();
    auto* album = new PhotoAlbumViewController();
    stack.nav->pushViewController(album, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !album->sections().isEmpty(); }, 20000));
    // The seeded pictures by month, newest first, December of last year among them.
    const auto& pictures = album->imgVideoList();
    EXPECT_LE(pictures.size(), 120);
    // Neighbours are compared with >=, as two pictures of one post may carry the same time.
    for (int i = 1; i < pictures.size(); ++i) EXPECT_GE(pictures[i - 1].createTime, pictures[i].createTime);
    // The section key is year and month, so during 2026 this looks for "202512". December is the
    // first month met on going back into last year, which is why it must show its year.
    const QString december = QString::number(QDate::currentDate().year() - 1) + QStringLiteral("12");
    EXPECT_TRUE(std::any_of(album->sections().cbegin(), album->sections().cend(),
                            [&](const AlbumSection& s) { return s.key == december && s.yearShown; }));
    // Three pictures fill a row, so a month with more than three makes sure the seed covers a
    // section of several rows.
    EXPECT_TRUE(std::any_of(album->sections().cbegin(), album->sections().cend(), [](const AlbumSection& s) { return s.count > 3; }));
    EXPECT_TRUE(album->sections().first().yearShown);
    EXPECT_TRUE(pictures.first().resourceUrl.startsWith(server->httpBase() + "/download/"));

    // The image browser's "转发" forwards the picture opened from the album.
    {
        // The block limits the recorder to the forwarding check.
        testsupport::RouteRecorder<Routes::Forward> forward;
        // This is the notification the album listens to for a forward. It is posted once before
        // any picture was opened, where it must have no effect, and once after.
        NotificationCenter::defaultCenter().post(QStringLiteral("Kesa_VN"));
        EXPECT_EQ(forward.count<Routes::Forward>(), 0u);  // nothing opened yet
        // Item 0 is the date cell, so item 1 of the first month is the newest picture.
        album->tapItem(0, 1);
        NotificationCenter::defaultCenter().post(QStringLiteral("Kesa_VN"));
        ASSERT_EQ(forward.count<Routes::Forward>(), 1u);
        EXPECT_EQ(forward.last<Routes::Forward>().temp_msg_p->media, pictures.first().resourceUrl);
        // Takes away whatever the tap put above the album, so the next step starts from the album
        // again.
        stack.nav->popToViewController(album, false);
    }

    // The own posts from the album's button: demo1's only, by year.
    album->openOwnPosts();
    auto* own = top<UserCircleFriendsController>();
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(loaded(own));
    EXPECT_TRUE(own->todayShown());
    // One full page: the size the list asks for, with further posts left for paging.
    EXPECT_EQ(own->friendCircleList().size(), 20);
    for (const PostPtr& p : own->friendCircleList()) EXPECT_EQ(p->userUid, demo1.uid.toLongLong());
    ASSERT_GE(own->sections().size(), 2);
    EXPECT_GT(own->sections()[0].year.toInt(), own->sections()[1].year.toInt());

    // A post with pictures opens the pager on it.
    int row = -1;
    for (int i = 0; i < own->rows()->count() && row < 0; ++i)
        if (own->rows()->at(i).post->resourceList.size() >= 2 && !own->rows()->at(i).post->isHadPraise) row = i;
    ASSERT_GE(row, 0);
    const PostPtr post = own->rows()->at(row).post;
    // Copied for the time after the deletion; the identifier can still be compared once the list
    // has been loaded afresh.
    const QString id = post->identifier;
    own->tapRow(row);
    auto* pager = top<UserCircleFriendImgDetailVC>();
    ASSERT_NE(pager, nullptr);
    // The pager counts in posts, so its index is looked up in the post list and not taken from the
    // row.
    EXPECT_EQ(pager->currentIndex(), own->friendCircleList().indexOf(post));
    EXPECT_EQ(pager->pageNumberText(), QStringLiteral("1/%1").arg(post->resourceList.size()));

    // A praise (a second tap meanwhile does nothing) and a comment, on the shared record.
    const int comments = int(post->commentList.size());
    // The second click arrives while the first is still in flight and must be dropped. Had it been
    // sent, it would have undone the praise, and isHadPraise would be false below.
    pager->clickLike();
    pager->clickLike();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !service->praiseInFlight(post); }));
    EXPECT_TRUE(post->isHadPraise);
    // Only the start is compared, because the number behind it depends on how many praises the
    // seed gave this post.
    EXPECT_TRUE(pager->likeTitle().startsWith(QStringLiteral("取消 ")));
    pager->comment();
    pager->sendComment(QStringLiteral("在图里评论[微笑]"));
    // The sheet closes once the comment went through, so its closing is the signal to wait for
    // before counting.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !pager->commentSheetShown(); }));
    EXPECT_EQ(post->commentList.size(), comments + 1);
    EXPECT_EQ(pager->commentTitle(), QStringLiteral("评论 %1").arg(comments + 1));

    // The detail from the pager shows both.
    pager->toDetail();
    auto* detail = top<UserCircleFriendDetailVC>();
    ASSERT_NE(detail, nullptr);
    // The detail holds the very same record as the list and the pager. The praise and the comment
    // are therefore there at once, without another request.
    EXPECT_EQ(detail->entity(), post);
    EXPECT_TRUE(detail->praiseRowShown());
    EXPECT_EQ(detail->comments()->count(), comments + 1);
    // New comments go to the end, so the old count is the index of the new one.
    EXPECT_TRUE(detail->comments()->at(comments).content.contains(QStringLiteral("在图里评论")));
    EXPECT_TRUE(detail->comments()->at(0).first);

    // Deleting it returns past the pager to the list, which no longer holds it.
    detail->delClick();
    ASSERT_TRUE(detail->deleteSheetShown());
    // Choosing the first entry of the sheet sends the deletion. The pager must go together with
    // the detail, as it still points at the deleted post.
    detail->deleteChosen(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return stack.nav->topViewController() == own; }));
    EXPECT_TRUE(std::none_of(own->friendCircleList().cbegin(), own->friendCircleList().cend(),
                             [&](const PostPtr& p) { return p->identifier == id; }));
    // Before this the post was only missing from the local list. Loading again shows that the
    // server dropped it too.
    own->refresh();
    ASSERT_TRUE(loaded(own));
    EXPECT_TRUE(std::none_of(own->friendCircleList().cbegin(), own->friendCircleList().cend(),
                             [&](const PostPtr& p) { return p->identifier == id; }));
}

TEST_F(UserPostsLive, AnotherUsersListAndAStrangersAnswer) {
    start();
    auto* theirs = new UserCircleFriendsController({demo2Roster()});
    stack.nav->pushViewController(theirs, false);
    ASSERT_TRUE(loaded(theirs));
    for (const PostPtr& p : theirs->friendCircleList()) EXPECT_EQ(p->userUid, demo2.uid.toLongLong());
    EXPECT_FALSE(theirs->ownList());
    EXPECT_FALSE(theirs->todayShown());
    EXPECT_EQ(theirs->barTitle(), QStringLiteral("朋友圈"));
    theirs->tapCover();
    EXPECT_FALSE(theirs->coverSheetShown());
    EXPECT_FALSE(theirs->noDataShown());
    // Newest first.
    for (int i = 1; i < theirs->friendCircleList().size(); ++i)
        EXPECT_GE(theirs->friendCircleList()[i - 1]->releaseTime, theirs->friendCircleList()[i]->releaseTime);

    // A stranger's posts come back as an empty list; pages past the end are empty.
    std::optional<std::optional<QList<PostPtr>>> stranger;
    // The outer optional tells whether the callback ran, the inner one whether the request
    // succeeded. A plain list could not tell a failure from a correct empty answer.
    service->userPosts(QStringLiteral("999999"), 1, 20, [&](std::optional<QList<PostPtr>> p) { stranger.emplace(std::move(p)); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return stranger.has_value(); }));
    ASSERT_TRUE(stranger->has_value());
    EXPECT_TRUE(stranger->value().isEmpty());
    std::optional<std::optional<QList<PostPtr>>> past;
    // Pages count from 1, so page 9 would begin after 160 posts, well past the 45 seeded.
    service->userPosts(demo2.uid, 9, 20, [&](std::optional<QList<PostPtr>> p) { past.emplace(std::move(p)); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return past.has_value(); }));
    ASSERT_TRUE(past->has_value());
    EXPECT_TRUE(past->value().isEmpty());
}

// Every item under the item (delegates included: they are child items, not child objects).
void collect(QQuickItem* item, QList<QQuickItem*>& out) {
    // Covers a harness without a root item, for which the result is simply empty.
    if (!item) return;
    out.append(item);
    for (QQuickItem* child : item->childItems()) collect(child, out);
}
QList<QQuickItem*> pictures(testsupport::QmlHarness& h) {
    QList<QQuickItem*> all, out;
    collect(h.root(), all);
    for (QQuickItem* item : all)
        if (item->inherits("QQuickImage")) out.append(item);
    return out;
}

// Writes <screenshots>/<name>-<language>.png once the pictures are in.
void shoot(testsupport::QmlHarness& h, const QString& name, const QString& language) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    h.settle();
    // Status 2 is Image.Loading. The items are collected anew on each try, since a view can create
    // delegates, and with them pictures, while the wait runs.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        for (QQuickItem* item : pictures(h))
            if (item->property("status").toInt() == 2) return false;
        return true;
    }, 20000)) << name.toStdString();
    h.settle();
    // Status 3 is Image.Error. It ends the wait above just as a loaded picture does, so it is
    // reported here with its source. The failure is not fatal and the screenshot is still written.
    for (QQuickItem* item : pictures(h))
        if (item->property("status").toInt() == 3)
            ADD_FAILURE() << name.toStdString() << ": " << item->property("source").toString().toStdString() << " did not load";
    EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/%1-%2.png").arg(name, language)));
    // Warnings from QML, such as a broken binding, fail the test even when the picture looks
    // right.
    EXPECT_EQ(h.warnings(), QStringList()) << name.toStdString();
}

TEST_F(UserPostsLive, Screenshots) {
    // Has to live for the whole test, or a picture could be taken in the middle of a transition.
    testsupport::NoAnimations still;
    // Empties the stored sticker sets before start() registers the catalog, so sets left from
    // elsewhere do not show in the pictures.
    chat::StickerSetFile::writeDataArr({});
    start();
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        // Set before any screen of this round is built, so texts made on construction are in the
        // right language as well.
        MLXLanguageManager::setUserLanguage(language);
        auto* album = new PhotoAlbumViewController();
        stack.nav->pushViewController(album, false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !album->sections().isEmpty(); }, 20000));
        // One harness per language. It shows the navigation stack itself, so later pushes and pops
        // in this round appear in the same view.
        testsupport::QmlHarness h;
        ASSERT_TRUE(testsupport::loadNavigationView(h, stack.nav.get()));
        album->openOwnPosts();
        auto* own = top<UserCircleFriendsController>();
        ASSERT_TRUE(loaded(own));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !own->cover().isEmpty(); }));
        // A post with three pictures and a comment fills the pager's page number, the picture rows
        // and the comment list of the later pictures.
        int row = -1;
        for (int i = 0; i < own->rows()->count() && row < 0; ++i)
            if (own->rows()->at(i).post->resourceList.size() >= 3 && !own->rows()->at(i).post->commentList.isEmpty()) row = i;
        ASSERT_GE(row, 0);
        shoot(h, QStringLiteral("moments-user-own"), language);
        QQuickItem* list = h.find(QStringLiteral("postList"));
        ASSERT_NE(list, nullptr);
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 6), Q_ARG(int, 0));  // ListView.Beginning
        shoot(h, QStringLiteral("moments-user-own-scrolled"), language);
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");

        own->tapRow(row);
        auto* pager = top<UserCircleFriendImgDetailVC>();
        ASSERT_NE(pager, nullptr);
        // shoot() only rules out loading and failed pictures, so the pager's own are checked here
        // for Ready (1) and a fitted width. The test for an empty list matters because all_of is
        // true on one.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            const QList<QQuickItem*> pictures = h.findAll(QStringLiteral("pagerPicture"));
            return !pictures.isEmpty() && std::all_of(pictures.cbegin(), pictures.cend(), [](QQuickItem* p) {
                return p->property("status").toInt() == 1 && p->width() > 0;
            });
        }, 20000));
        shoot(h, QStringLiteral("moments-user-pager"), language);
        pager->comment();
        shoot(h, QStringLiteral("moments-user-pager-comment"), language);
        pager->cancelComment();
        pager->toDetail();
        auto* detail = top<UserCircleFriendDetailVC>();
        ASSERT_NE(detail, nullptr);
        // Opens the praise and comment bar for the picture; the same call closes it again
        // afterwards.
        detail->moreClick();
        shoot(h, QStringLiteral("moments-user-detail"), language);
        detail->moreClick();
        // Removes the detail and the pager in one step, so the other user's list goes directly
        // onto the own list.
        stack.nav->popToViewController(own, false);

        auto* theirs = new UserCircleFriendsController({demo2Roster()});
        stack.nav->pushViewController(theirs, false);
        ASSERT_TRUE(loaded(theirs));
        shoot(h, QStringLiteral("moments-user-other"), language);
        stack.nav->popToViewController(album, false);
        album->viewWillAppear();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !album->sections().isEmpty(); }));
        shoot(h, QStringLiteral("photo-album"), language);

        stack.nav->pushViewController(new FriendCircleViewController(), false);
        shoot(h, QStringLiteral("moments-user-simple"), language);
        // Drops the screens of this language, so the next round starts from the bare root.
        stack.nav->popToRootViewControllerAnimated(false);
    }
    // The setting is static and outlasts the fixture, and the expected texts elsewhere in these
    // tests are Chinese.
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
}

}  // namespace user_posts_live_test
