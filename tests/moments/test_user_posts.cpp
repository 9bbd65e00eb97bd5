// One user's posts, the photo album, the post detail and the picture pager without a server: the
// year grouping and paging, avatar addresses, the album's months and frames and its forwarding,
// the detail's header arithmetic and rows, and the pager's paging rule and bar texts.
#include "moments/MomentsScreens.h"
#include "moments/album/PhotoAlbumViewController.h"
#include "moments/detail/UserCircleFriendDetailVC.h"
#include "moments/pager/UserCircleFriendImgDetailVC.h"
#include "moments/simple/FriendCircleViewController.h"
#include "moments/user/UserCircleFriendsController.h"
#include "foundation/ImageViewing.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/MomentsRoutes.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace moments;

namespace user_posts_test {

// Builds local time, noon by default, so the calendar day stays clear of midnight. A test that
// needs an edge passes the hour: at(2025, 1, 1, 0) is the first local hour of 2025.
qint64 at(int year, int month, int day, int hour = 12) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0)).toMSecsSinceEpoch();
}

// Goes through the same dictionary initialiser as a server reply, so derived fields such as day
// and month are filled in rather than set by hand. The default uid 1001 is also the one the detail
// table passes as the viewer, which makes such posts the viewer's own.
PostPtr post(const QString& id, qint64 time, int pictures = 0, qint64 uid = 1001) {
    QVariantList resources;
    for (int i = 0; i < pictures; ++i) resources.append(QVariantMap{{"id", i}, {"resourceUrl", QString("http://h.test/%1/%2.jpg").arg(id).arg(i)}});
    return std::make_shared<PostPresentationEntity>(PostPresentationEntity::initWithPostDictionary(
        {{"id", id}, {"userUid", uid}, {"nickname", "Demo"}, {"releaseContent", "文字 " + id}, {"releaseTime", time},
         {"resourceList", resources}}));
}

// With no recorded call it returns an empty map. A lookup then gives an invalid value and the
// expectation fails, where last() on an empty list would not be allowed.
QVariantMap lastOf(const testsupport::ScreenStack& stack, const QString& op) {
    const QList<QVariantMap> calls = stack.moments->log->callsOf(op);
    return calls.isEmpty() ? QVariantMap() : calls.last();
}

// Posts run newest first, one hour apart. Fifteen from noon on 1 February 2025 end at 22:00 on 31
// January, so they stay within one year.
QList<PostPtr> page(int n, qint64 from, const QString& prefix) {
    QList<PostPtr> out;
    for (int i = 0; i < n; ++i) out.append(post(prefix + QString::number(i), from - qint64(i) * 3600000));
    return out;
}

// Fixture for the screens that need a navigation stack. Its moments service records requests in a
// log and replies only when the test calls one of its answer functions, so each test decides when
// a reply arrives and what it holds.
class UserPostScreens : public ::testing::Test {
protected:
    UserPostScreens() {
        moments::install();
        // The window has to be set before show() puts the root on the stack. The placeholder then
        // lies below whatever a test pushes.
        stack.window = &window;
        stack.show(new PlaceholderViewController(QStringLiteral("Root")));
    }
    template <class T>
    T* push(T* screen) {
        // Pushed without animation, so the screen is in place when the call returns. The test
        // keeps only the typed pointer and never deletes the screen itself.
        stack.nav->pushViewController(screen, false);
        return screen;
    }
    // Declared before the stack, which holds its address: members are destroyed in reverse order,
    // so the window outlives the stack.
    UIWindow window;
    testsupport::ScreenStack stack;
};

// ---- one user's posts ----

TEST(UserPostsGrouping, YearsInFirstAppearanceOrderOnTheCalendarYear) {
    // 31 December 2024 falls in ISO week 1 of 2025: it still belongs to 2024.
    const QList<PostPtr> posts{post("a", at(2025, 1, 2)), post("b", at(2024, 12, 31, 23)), post("c", at(2025, 1, 1, 0)),
                               post("d", at(2024, 3, 5))};
    // Posts of one year need not be adjacent. "c" follows "b" of 2024 but still joins the 2025
    // section opened by "a", which gives the indices 0, 2 and 1, 3.
    const QList<YearSection> sections = UserPostsGrouping::groupFriendCircleList(posts);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].year, "2025");
    EXPECT_EQ(sections[1].year, "2024");
    EXPECT_EQ(sections[0].posts, (QList<PostPtr>{posts[0], posts[2]}));
    EXPECT_EQ(sections[1].posts, (QList<PostPtr>{posts[1], posts[3]}));
    EXPECT_EQ(posts[1]->day, "31");
    // The month on a post has no leading zero, unlike the album's date text, where March reads
    // 03月.
    EXPECT_EQ(posts[1]->month, "12月");
    EXPECT_EQ(posts[3]->month, "3月");
    EXPECT_EQ(UserPostsGrouping::pageCountText(5), "共5页");
    // A single page gets no count text at all.
    EXPECT_EQ(UserPostsGrouping::pageCountText(1), "");
}

TEST(UserPostsGrouping, AvatarAddressCarriesTheVersionOnlyAboveZero) {
    // The last entry is a string instead of a map. It must be skipped without losing the posts
    // before it, hence three posts from four entries.
    const QVariantList reply{QVariantMap{{"id", "1"}, {"userUid", "7"}}, QVariantMap{{"id", "2"}, {"userUid", "8"}},
                             QVariantMap{{"id", "3"}, {"userUid", "9"}}, QString("not a post")};
    // The lookup returns a version per uid: 3 for user 7, 0 for user 8 and -1 for user 9. Only the
    // 3 may end up as a timestamp in the address.
    const QList<PostPtr> posts = MomentsService::postsFromReply(reply, "http://oss.test/", [](const QString& uid) {
        return uid == "7" ? qint64(3) : (uid == "8" ? qint64(0) : qint64(-1));
    });
    ASSERT_EQ(posts.size(), 3);
    EXPECT_EQ(posts[0]->userAvatarFileName, "http://oss.test/user/7/7.png?timestamp=3");
    EXPECT_EQ(posts[1]->userAvatarFileName, "http://oss.test/user/8/8.png");
    EXPECT_EQ(posts[2]->userAvatarFileName, "http://oss.test/user/9/9.png");
}

TEST_F(UserPostScreens, UserPostsPageBy20AndALaterPageAddsToAYear) {
    // A null friend selects the own list. Pushing the screen is enough to send the first request;
    // the test asks for nothing itself.
    auto* screen = push(new UserCircleFriendsController({nullptr}));
    ASSERT_EQ(stack.moments->log->ops().count("userPosts"), 1);
    EXPECT_EQ(lastOf(stack, "userPosts").value("pageSize"), 20);
    EXPECT_EQ(lastOf(stack, "userPosts").value("pageIndex"), 1);
    // Two years in one page of 20.
    QList<PostPtr> first = page(15, at(2025, 2, 1), "n");
    // 15 + 5 gives exactly the page size of 20. A full page leaves noMoreData false and moves
    // pageIndex on to 2.
    first.append(page(5, at(2024, 12, 31, 22), "o"));
    stack.moments->answerPage(first);
    EXPECT_EQ(screen->sections().size(), 2);
    EXPECT_EQ(screen->sections()[1].year, "2024");
    EXPECT_EQ(screen->sections()[1].posts.size(), 5);
    EXPECT_FALSE(screen->noMoreData());
    EXPECT_EQ(screen->pageIndex(), 2);
    EXPECT_EQ(screen->rows()->count(), 20);
    // The next page adds to 2024, then an empty page ends paging and changes nothing.
    screen->loadMore();
    EXPECT_EQ(lastOf(stack, "userPosts").value("pageIndex"), 2);
    // Three posts are fewer than the 20 asked for, so this page already ends the paging. They join
    // the 2024 section that is there, 5 + 3 = 8, and open no second one.
    stack.moments->answerPage(page(3, at(2024, 6, 1), "p"));
    EXPECT_EQ(screen->sections().size(), 2);
    EXPECT_EQ(screen->sections()[1].posts.size(), 8);
    EXPECT_TRUE(screen->noMoreData());
    // The refresh asks for the first page again. Its empty answer must not wipe the 20 + 3 posts
    // already loaded.
    screen->refresh();
    stack.moments->answerPage(QList<PostPtr>{});
    EXPECT_EQ(screen->friendCircleList().size(), 23);  // an empty first page keeps what is shown
    EXPECT_TRUE(screen->noMoreData());
    // Opened without a user: the own list with the today row and the 400-point header.
    EXPECT_TRUE(screen->ownList());
    EXPECT_TRUE(screen->todayShown());
    EXPECT_EQ(screen->headerHeight(), 400);
    EXPECT_FALSE(screen->noDataShown());
}

TEST_F(UserPostScreens, AnotherUsersEmptyListShowsNoDataAndTakesNoCoverTap) {
    // The uid differs from the signed-in user's, and that turns off the today row, the cover sheet
    // and the camera and lowers the header from 400 to 330.
    auto other = std::make_shared<RosterElementEntity>();
    other->user_uid = "2002";
    other->nickname = "Demo Two";
    auto* screen = push(new UserCircleFriendsController({other}));
    stack.moments->answerPage(QList<PostPtr>{});
    EXPECT_EQ(lastOf(stack, "userPosts").value("userUid"), "2002");
    EXPECT_FALSE(screen->ownList());
    EXPECT_FALSE(screen->todayShown());
    EXPECT_EQ(screen->headerHeight(), 330);
    EXPECT_TRUE(screen->noDataShown());
    // Both taps are called directly, so the refusal has to sit in the controller and not merely in
    // a hidden button.
    screen->tapCover();
    EXPECT_FALSE(screen->coverSheetShown());
    screen->cameraClick();
    EXPECT_FALSE(screen->sourceSheetShown());
}

TEST_F(UserPostScreens, RowsOpenThePagerOrTheDetailAndADeletionLeavesTheList) {
    // Has to exist before the first tap. It keeps the arguments of the two routes, so the test can
    // inspect what each screen would have been given.
    testsupport::RouteRecorder<Routes::UserCircleFriendImgDetail, Routes::UserCircleFriendDetail> screens;
    auto* screen = push(new UserCircleFriendsController({nullptr}));
    stack.moments->answerPage(QList<PostPtr>{post("a", at(2025, 3, 1), 2), post("b", at(2025, 2, 1), 0)});
    // A row with pictures opens the pager with the whole list, including the post without
    // pictures. currentIndex is therefore a position among the posts and not among the pictures.
    screen->tapRow(0);
    ASSERT_EQ(screens.count<Routes::UserCircleFriendImgDetail>(), 1u);
    EXPECT_EQ(screens.last<Routes::UserCircleFriendImgDetail>().currentIndex, 0);
    EXPECT_EQ(screens.last<Routes::UserCircleFriendImgDetail>().friendCircleList.size(), 2);
    // Post "b" has no pictures, so there is nothing to page through and the row leads to the
    // detail instead.
    screen->tapRow(1);
    ASSERT_EQ(screens.count<Routes::UserCircleFriendDetail>(), 1u);
    const auto args = screens.last<Routes::UserCircleFriendDetail>();
    EXPECT_EQ(args.entity->identifier, "b");
    // The callback handed to the detail for a deletion. Calling it here stands in for the detail
    // screen; the post must leave both the list and the row model.
    args.deblock();
    EXPECT_EQ(screen->friendCircleList().size(), 1);
    EXPECT_EQ(screen->rows()->count(), 1);
}

// ---- the album ----

QList<MomentsService::AlbumPicture> pictures(const QList<qint64>& times) {
    // The address number restarts at 0 on each call, so pictures from two calls share addresses
    // unless the test changes them.
    QList<MomentsService::AlbumPicture> out;
    for (int i = 0; i < times.size(); ++i) out.append({QString("http://h.test/p%1.jpg").arg(i), times[i], "1"});
    return out;
}

TEST(AlbumLayoutTable, MonthsAcrossAYearEndShowTheirYearOnTheFirstMonth) {
    // Four of March, then February, January and the December before (its last day).
    const auto list = pictures({at(2026, 3, 20), at(2026, 3, 10), at(2026, 3, 9), at(2026, 3, 1), at(2026, 2, 3),
                                at(2026, 1, 5), at(2025, 12, 31, 23)});
    // The input is newest first, and each section holds one month under a year-and-month key.
    // Keeping the year in the key separates December 2025 from a December of another year.
    const QList<AlbumSection> sections = AlbumLayout::group(list);
    ASSERT_EQ(sections.size(), 4);
    const QStringList keys{sections[0].key, sections[1].key, sections[2].key, sections[3].key};
    EXPECT_EQ(keys, (QStringList{"202603", "202602", "202601", "202512"}));
    EXPECT_EQ(sections[0].count, 4);
    // The year is written on the first section and again where it changes going back, so March
    // 2026 and December 2025 carry it while February and January do not.
    EXPECT_EQ(AlbumLayout::dateText(sections[0]), "2026年\n03月");
    EXPECT_EQ(AlbumLayout::dateText(sections[1]), "02月");
    EXPECT_EQ(AlbumLayout::dateText(sections[2]), "01月");
    EXPECT_EQ(AlbumLayout::dateText(sections[3]), "2025年\n12月");
    // Item 1 of the second month is the fifth entry.
    EXPECT_EQ(AlbumLayout::pictureIndex(list, sections, 1, 1), 4);
    EXPECT_EQ(AlbumLayout::pictureIndex(list, sections, 1, 2), -1);

    // The date cell is 80 wide; pictures are 90 square with a step of 93, three to a row, at x 80,
    // 173 and 266. The fourth wraps to y 93. March thus ends at 183, and 30 of spacing puts
    // February at 213, January at 333 and December at 453.
    const AlbumLayout::Frames f = AlbumLayout::frames(sections);
    EXPECT_EQ(f.items[0][0], QRectF(0, 0, 80, 90));
    EXPECT_EQ(f.items[0][3], QRectF(80 + 2 * 93, 0, 90, 90));
    EXPECT_EQ(f.items[0][4], QRectF(80, 93, 90, 90));  // the second row
    EXPECT_EQ(f.items[1][0], QRectF(0, 93 + 90 + 30, 80, 90));
    EXPECT_EQ(f.items[2][1], QRectF(80, 213 + 90 + 30, 90, 90));
    // The spacing of 30 also follows the last section: 453 + 90 + 30 = 573.
    EXPECT_EQ(f.contentHeight, f.items[3][1].bottom() + 30);
}

TEST_F(UserPostScreens, AlbumReloadMovesEveryItemAndForwardsTheOpenedPicture) {
    testsupport::RouteRecorder<Routes::Forward, Routes::UserCircleFriends> screens;
    QStringList shown;
    // The handler writes into a local list by reference, so it must not stay installed after the
    // test.
    ImageViewing::install({[&shown](const QString& url) { shown.append(url); }, nullptr, nullptr});
    // The destructor runs on a failed ASSERT too, which returns early. Being declared after the
    // list, it removes the handler before the list is destroyed.
    struct ViewerReset {
        ~ViewerReset() { ImageViewing::install({}); }
    } reset;
    auto* album = push(new PhotoAlbumViewController());
    EXPECT_EQ(lastOf(stack, "albumPictures").value("pageSize"), 120);
    auto list = pictures({at(2026, 3, 20), at(2026, 3, 10), at(2026, 3, 9), at(2026, 2, 3), at(2026, 1, 5)});
    stack.moments->answerAlbum(list);
    EXPECT_EQ(album->sections().size(), 3);
    // Each month adds its date cell to its pictures: 3 + 1, 1 + 1 and 1 + 1 make 8 items.
    EXPECT_EQ(album->items()->count(), 4 + 2 + 2);

    // A forward before any picture was opened here does nothing.
    stack.moments->requestForward();
    EXPECT_EQ(screens.count<Routes::Forward>(), 0u);

    // Coming on again with a fourth picture of March: the grid is laid out anew.
    list.insert(0, pictures({at(2026, 3, 25)})[0]);
    // The inserted picture came with the same address as the first one, so it gets its own to keep
    // the two apart.
    list[0].resourceUrl = "http://h.test/new.jpg";
    // Appearing again sends a new request, which the next line answers. With three pictures of
    // March, February began at 90 + 30 = 120; the fourth opens a second row and moves it to 213.
    album->viewWillAppear();
    stack.moments->answerAlbum(list);
    EXPECT_EQ(album->frames().items[1][0], QRectF(0, 93 + 90 + 30, 80, 90));  // February moved down a row
    // Items are found by month key and item number. February's date cell was there before the
    // reload, so its frame in the model shows whether existing items are moved along with the
    // computed layout.
    const int feb = album->items()->indexOf("202602/0");
    ASSERT_GE(feb, 0);
    EXPECT_EQ(album->items()->at(feb).frame, album->frames().items[1][0]);

    // Item 1 of the second month opens and forwards the fifth entry.
    album->tapItem(1, 0);  // the date cell does nothing
    EXPECT_TRUE(shown.isEmpty());
    album->tapItem(1, 1);
    // March now holds indices 0 to 3, so the picture of February is entry 4.
    ASSERT_EQ(shown, QStringList{list[4].resourceUrl});
    stack.moments->requestForward();
    ASSERT_EQ(screens.count<Routes::Forward>(), 1u);
    const ChatMessagePtr msg = screens.last<Routes::Forward>().temp_msg_p;
    EXPECT_EQ(msg->media, list[4].resourceUrl);
    EXPECT_EQ(msg->msgType, 6u);
    EXPECT_EQ(msg->type, 0u);
    album->openOwnPosts();
    ASSERT_EQ(screens.count<Routes::UserCircleFriends>(), 1u);
    // No friend is passed, which is how the posts screen is told to show the own list.
    EXPECT_EQ(screens.last<Routes::UserCircleFriends>().firendInfo, nullptr);
}

// ---- the post detail ----

TEST(PostDetailTable, PictureAreasAndTheTimeLine) {
    // Pictures stand three to a row, 100 high with 5 between rows and 10 above the first: 110, 215
    // and 320 for one, two and three rows. The counts 3, 4 and 7 sit at the row changes, and no
    // pictures take no area.
    for (const auto& [n, area] : std::vector<std::pair<int, double>>{{0, 0}, {1, 110}, {3, 110}, {4, 215}, {7, 320}, {9, 320}}) {
        SCOPED_TRACE(n);
        const PostPtr p = post("x", at(2025, 1, 1), n);
        // The second argument is the viewer's uid. It equals the uid of the post, and that is what
        // allows deleting.
        const PostDetailHeader h = PostDetailLayout::header(*p, 1001, 375, nullptr);
        EXPECT_EQ(h.pictureArea, area);
        EXPECT_EQ(h.pictures.size(), n);
        EXPECT_EQ(h.time.top(), h.text.bottom() + area + 8);
        EXPECT_TRUE(h.canDelete);
        // The fourth picture starts the second row: back at the left edge of the name and one step
        // of 100 + 5 further down.
        if (n >= 4) EXPECT_EQ(h.pictures[3], QRectF(h.name.left(), h.text.bottom() + 10 + 105, 100, 100));
    }
    PostPtr placed = post("y", at(2025, 1, 1), 1, 2002);
    // The place line goes between the pictures and the time. The time moves down by the height of
    // that line plus a further gap of 8.
    placed->releasePosition = "杭州市·西湖区";
    const PostDetailHeader h = PostDetailLayout::header(*placed, 1001, 375, nullptr);
    EXPECT_EQ(h.time.top(), h.text.bottom() + 110 + 8 + h.position.height() + 8);
    EXPECT_FALSE(h.canDelete);  // another user's post
    // The height grows with the area of the 38-point squares over a line of 305 and is not rounded
    // to whole rows: 12996 / 305 + 41 is about 83.6 for nine praises.
    EXPECT_NEAR(PostDetailLayout::praiseRowHeight(9, 375), 38.0 * 38 * 9 / 305 + 41, 1e-9);
}

TEST_F(UserPostScreens, DetailRowsFollowThePostAndTheInputKeeps150) {
    const PostPtr p = post("d", at(2025, 1, 1), 1);
    auto* detail = push(new UserCircleFriendDetailVC({p, nullptr}));
    EXPECT_EQ(detail->title(), "详情");
    EXPECT_FALSE(detail->praiseRowShown());
    EXPECT_EQ(detail->comments()->count(), 0);
    // The first praise makes the row appear, taking it back makes it go.
    detail->moreClick();
    detail->praiseClick();
    EXPECT_EQ(stack.moments->log->ops().count("praise"), 1);
    // The test changes the shared record itself and then sends the Changed event, on which the
    // screen reads it again. A reply with the same uid works as a toggle: this one adds the
    // praise, the next one takes it away.
    p->applyPraiseReply({{"userUid", "1001"}, {"nickname", "Me"}});
    stack.moments->notify(p, MomentsService::PostEvent::Changed);
    EXPECT_TRUE(detail->praiseRowShown());
    EXPECT_EQ(detail->likeTitle(), "取消");
    EXPECT_TRUE(detail->operationShown());  // praising leaves the bar open
    p->applyPraiseReply({{"userUid", "1001"}});
    stack.moments->notify(p, MomentsService::PostEvent::Changed);
    EXPECT_FALSE(detail->praiseRowShown());
    EXPECT_EQ(detail->likeTitle(), "赞");

    // Comments: the icon on row 0 only, a new comment last.
    for (const QString id : {"c1", "c2"})
        p->commentList.append(PostPresentationComment::initWithCommentDictionary({{"id", id}, {"userUid", "2002"}, {"commentContent", "<b>" + id}}));
    stack.moments->notify(p, MomentsService::PostEvent::Changed);
    ASSERT_EQ(detail->comments()->count(), 2);
    EXPECT_TRUE(detail->comments()->at(0).first);
    EXPECT_FALSE(detail->comments()->at(1).first);
    // The comment text is escaped for display, so the tag typed by a user shows as plain
    // characters instead of being applied.
    EXPECT_EQ(detail->comments()->at(1).content, "&lt;b&gt;c2");
    EXPECT_TRUE(p->commentList[0].userAvatarFileName.contains("2002"));

    // 146 + a 4-character token fits (150); 147 + 4 is refused.
    detail->commentInput()->textEdited(QString(147, QLatin1Char('a')), false);
    detail->commentInput()->clickEmoji(147);
    EXPECT_FALSE(detail->commentInput()->insertSticker("微笑"));
    detail->commentInput()->textEdited(QString(146, QLatin1Char('a')), false);
    detail->commentInput()->clickEmoji(146);
    EXPECT_TRUE(detail->commentInput()->insertSticker("微笑"));
    EXPECT_EQ(detail->commentInput()->text().size(), 150);
    // A blank comment is not sent.
    detail->commentInput()->textEdited("   ", false);
    detail->sendComment();
    EXPECT_EQ(stack.moments->log->ops().count("comment"), 0);
}

// ---- the picture pager ----

TEST(PicturePagerTable, ThePagingRuleAndTheFittedSize) {
    // Pages 375 wide; shown before: page 1.
    struct Case { double x; int shown; };
    for (const Case& c : {Case{375, 1}, Case{375 + 10, 1}, Case{375 + 19, 1}, Case{375 + 20, 1}, Case{375 + 186, 1},
                          Case{375 + 187, 2}, Case{750, 2}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(PicturePager::shownPage(c.x, 375, 5, 1), c.shown);
    }
    // The last argument is the page shown before, now 2. An offset less than 20 past page 1 keeps
    // it; from page 1 itself the two outcomes could not be told apart.
    EXPECT_EQ(PicturePager::shownPage(375 + 10, 375, 5, 2), 2);  // below 20: no change
    EXPECT_EQ(PicturePager::shownPage(375 + 30, 375, 5, 2), 1);
    // A small picture is never enlarged. A larger one shrinks by the tighter of the two ratios, so
    // the aspect stays: 1000 x 4000 is bound by its height, 667 / 4000, and becomes 166.75 wide.
    EXPECT_EQ(PicturePager::fittedSize({100, 200}, {375, 667}), QSizeF(100, 200));
    EXPECT_EQ(PicturePager::fittedSize({300, 1334}, {375, 667}), QSizeF(150, 667));
    EXPECT_EQ(PicturePager::fittedSize({750, 300}, {375, 667}), QSizeF(375, 150));
    EXPECT_EQ(PicturePager::fittedSize({1500, 1000}, {375, 667}), QSizeF(375, 250));
    EXPECT_EQ(PicturePager::fittedSize({1000, 4000}, {375, 667}), QSizeF(166.75, 667));
}

TEST_F(UserPostScreens, PagerBarsFollowThePagesAndThePraises) {
    // Pages are pictures strung together over the posts: page 0 is "one", pages 1 to 3 are "three"
    // and pages 4 to 8 are "five".
    const QList<PostPtr> posts{post("one", at(2025, 3, 1), 1), post("none", at(2025, 2, 1), 0), post("three", at(2025, 1, 1), 3),
                               post("five", at(2024, 1, 1), 5)};
    posts[2]->commentList.append(PostPresentationComment::initWithCommentDictionary({{"id", "k"}, {"userUid", "2"}}));
    auto* pager = push(new UserCircleFriendImgDetailVC({posts, 0, nullptr}));
    EXPECT_EQ(pager->pages()->count(), 1 + 3 + 5);  // the post without pictures has no page
    // A post with a single picture shows no page number, and its title is 40 high instead of 30.
    EXPECT_EQ(pager->pageNumberText(), "");
    EXPECT_EQ(pager->titleHeight(), 40);
    EXPECT_EQ(pager->commentTitle(), "评论 ");
    // Paging on to the post with three pictures.
    pager->scrolled(375, 375);
    EXPECT_EQ(pager->currentIndex(), 2);
    EXPECT_EQ(pager->pageNumberText(), "1/3");
    EXPECT_EQ(pager->titleHeight(), 30);
    EXPECT_EQ(pager->commentTitle(), "评论 1");
    // From 3/3 half a page towards the next post and back, then let go: the bars end on the page
    // shown.
    pager->scrolled(375 * 3, 375);
    EXPECT_EQ(pager->pageNumberText(), "3/3");
    // 187 past page 3 reaches the half, so the bars jump to page 4, the first picture of "five",
    // while the finger is still down.
    pager->scrolled(375 * 3 + 187, 375);
    EXPECT_EQ(pager->pageNumberText(), "1/5");
    EXPECT_EQ(pager->currentIndex(), 3);
    pager->scrolled(375 * 3 + 10, 375);  // below 20: no change yet
    EXPECT_EQ(pager->pageNumberText(), "1/5");
    // Landing exactly on a page always settles on it. Without that, the rule for offsets below 20
    // would leave the bars at 1/5 over a picture of "three".
    pager->scrolled(375 * 3, 375);
    EXPECT_EQ(pager->pageNumberText(), "3/3");
    EXPECT_EQ(pager->currentIndex(), 2);
    // Picture 3 of 5, then a praise: the title follows, the page stays 3/5.
    pager->scrolled(375 * 6, 375);
    EXPECT_EQ(pager->pageNumberText(), "3/5");
    EXPECT_EQ(pager->likeTitle(), "赞 ");
    pager->clickLike();
    ASSERT_EQ(lastOf(stack, "praise").value("post"), "five");
    // The record changes first, then the event goes out, then the request is answered. The title
    // must follow the record while the position among the pictures stays put.
    posts[3]->applyPraiseReply({{"userUid", "1001"}});
    stack.moments->notify(posts[3], MomentsService::PostEvent::Changed);
    stack.moments->answer(true);
    EXPECT_EQ(pager->likeTitle(), "取消 1");
    EXPECT_EQ(pager->pageNumberText(), "3/5");
    EXPECT_EQ(pager->commentTitle(), "评论 ");
    // The bars go and come back; a blank comment is not sent.
    pager->tapPicture();
    EXPECT_FALSE(pager->barsShown());
    pager->tapPicture();
    EXPECT_TRUE(pager->barsShown());
    pager->comment();
    // A refused blank leaves the sheet open, so the user can go on typing.
    pager->sendComment("  ");
    EXPECT_EQ(stack.moments->log->ops().count("comment"), 0);
    EXPECT_TRUE(pager->commentSheetShown());
}

// ---- the simple page ----

TEST_F(UserPostScreens, SimplePageKeepsItsSamplesAndTheCommentPageSendsNoBlank) {
    // Both pages come from the screen factory (nothing else opens them).
    ViewControllerFactory::open<Routes::FriendCircle>(stack.nav.get(), {}, false);
    // The cast gives null if the factory opened some other screen, so the check has to come before
    // any use.
    auto* page1 = qobject_cast<FriendCircleViewController*>(stack.nav->topViewController());
    ASSERT_NE(page1, nullptr);
    EXPECT_EQ(lastOf(stack, "releaseList").value("pageSize"), 100);
    stack.moments->answerPage(QList<PostPtr>{post("a", at(2025, 1, 1)), post("b", at(2025, 1, 1))});
    EXPECT_EQ(page1->friendCircleList().size(), 2);
    // The ten entries of dataArray do not depend on the reply, which brought two posts.
    EXPECT_EQ(page1->dataArray().size(), 10);
    EXPECT_GT(page1->cellHeight(), page1->messageHeight());

    // Three states: empty while the callback has not run, false when it ran without a comment,
    // true when it brought one.
    std::optional<bool> handled;
    ViewControllerFactory::open<Routes::FriendCircleComment>(
        stack.nav.get(), {"9", "1001", "2002", [&handled](const std::optional<PostPresentationComment>& c) { handled = c.has_value(); }},
        false);
    auto* comment = qobject_cast<CommentViewController*>(stack.nav->topViewController());
    ASSERT_NE(comment, nullptr);
    // Text equal to the placeholder counts as nothing typed and is refused like the blanks below.
    comment->setText(comment->placeholder());
    comment->publish();
    comment->setText("  ");
    comment->publish();
    EXPECT_EQ(stack.moments->log->ops().count("commentOn"), 0);
    comment->setText("好");
    comment->publish();
    ASSERT_EQ(stack.moments->log->ops().count("commentOn"), 1);
    EXPECT_EQ(lastOf(stack, "commentOn").value("toUserUId"), 2002);
    stack.moments->answer(false);  // a failure closes the page too
    // An empty optional does not equal false, so this also proves that the callback ran.
    EXPECT_EQ(handled, false);
    EXPECT_EQ(stack.nav->topViewController(), page1);
}

}  // namespace user_posts_test
