// The friend circle against the local server, with demo1 signed in as a headless account and
// 45 seeded posts of demo1 and demo2: paging to the end, praise and take back, a comment with a
// sticker that survives a reload, more comments, deleting an own post and a comment, what the
// server refuses, the cover change, and the screenshots in Chinese and English.
#include "chat/stickers/ChatStickerCatalog.h"
#include "chat/stickers/StickerSets.h"
#include "engine/EngineFixture.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "moments/MomentsScreens.h"
#include "moments/cover/ChangeBgViewController.h"
#include "moments/timeline/CircleFriendsViewController.h"
#include "shell/app/AvatarSource.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/MomentsRoutes.h"
#include "shell/routes/ProfileRoutes.h"
#include "shell/services/ContactsService.h"
#include "shell/services/ProfileService.h"
#include "support/DevUser.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "ui/PictureImageProvider.h"

#include <QDir>
#include <QQuickItem>

using namespace moments;

namespace timeline_live_test {

// Drives the friend circle screen over the live account and checks each change in the screen, the
// row model and what the server returns. The tests get their screen from open(), which signs in,
// hands the services to the stack and waits for the first page. They then call the screen's
// handlers as the view would, wait for the reply and read the result. Posts are held by shared
// pointer, so a reply shows in the post a test already holds. After a refresh the rows are looked
// up again by identifier, which proves the change on the server too.
class TimelineLive : public enginetest::EngineTest {
protected:
    // The paging test counts on this number: pages of 20 turn 45 posts into 20, 20 and 5, so the
    // last page is a short one.
    QStringList serverArgs() const override { return {QStringLiteral("--seed-demo-moments"), QStringLiteral("45")}; }

    // Builds everything a test needs and returns the screen with its first page loaded. The
    // services go into the stack before the screen is pushed, and the plain root below it gives
    // the screen something to be popped to.
    CircleFriendsViewController* open() {
        context->ip->BASE_URL_UPLOAD = server->httpBase();  // the cover's upload
        signIn();
        moments::install();
        shell::installPictureSource();
        service = MomentsService::overAccount(account);
        stack.window = &window;
        stack.services.set<MomentsService>(service);
        stack.services.set<StickerCatalog>(std::make_shared<chat::ChatStickerCatalog>());
        stack.services.set<ProfileService>(ProfileService::overAccount(account));
        stack.services.set<ContactsService>(ContactsService::overAccount(account));
        stack.show(new PlaceholderViewController(QStringLiteral("Root")));
        auto* screen = new CircleFriendsViewController();
        stack.nav->pushViewController(screen, false);
        // Both conditions are needed: "not refreshing" alone would also hold before a load had
        // begun. An ASSERT cannot stand in a function that returns a value, so a timeout marks the
        // test as failed and the screen is still returned.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !screen->refreshing() && screen->rows()->count() > 0; }, 20000));
        return screen;
    }
    // Scans from the top and gives the first match, or -1 when no post fits, so a result must be
    // checked before it is used as an index. It holds only until rows are added, removed or
    // reloaded.
    static int rowOf(CircleFriendsViewController* s, const std::function<bool(const PostPresentationEntity&)>& want) {
        for (int i = 0; i < s->rows()->count(); ++i)
            if (want(*s->rows()->at(i).post)) return i;
        return -1;
    }
    // Called straight after refresh() or loadMore(), so it relies on those raising their flag
    // before they return; otherwise it would pass at once on the old rows. False means that 20
    // seconds went by.
    static bool waitIdle(CircleFriendsViewController* s) {
        return testsupport::waitUntil([s] { return !s->refreshing() && !s->loadingMore(); }, 20000);
    }
    // Posts and comments carry the author's uid as a number, while the fixture keeps it as text,
    // the form the raw requests send.
    qint64 me() const { return demo1.uid.toLongLong(); }
    qint64 other() const { return demo2.uid.toLongLong(); }

    testsupport::RouteRecorder<Routes::FriendInfo, Routes::User> screens;
    // The same object the screen gets through the stack, so a test can watch a request that the
    // screen started, or call the service without the screen.
    std::shared_ptr<MomentsService> service;
    // Declared before the stack, which keeps its address: members are destroyed in reverse order,
    // so the window outlives the stack.
    UIWindow window;
    testsupport::ScreenStack stack;
};

TEST_F(TimelineLive, SeededPostsPageToTheEndNewestFirst) {
    auto* screen = open();
    EXPECT_EQ(screen->rows()->count(), 20);
    EXPECT_FALSE(screen->noMoreData());
    // Equal times are allowed, so two posts of the same moment may stand in either order.
    for (int i = 1; i < screen->rows()->count(); ++i)
        EXPECT_GE(screen->rows()->at(i - 1).post->releaseTime, screen->rows()->at(i).post->releaseTime);
    // Pictures come with their download addresses; demo2's posts show beside demo1's.
    EXPECT_GE(rowOf(screen, [this](const auto& p) { return p.userUid == other(); }), 0);
    const int nine = rowOf(screen, [](const auto& p) { return p.resourceList.size() == 9; });
    ASSERT_GE(nine, 0);
    EXPECT_TRUE(screen->rows()->at(nine).post->resourceList[0].resourceUrl.startsWith(server->httpBase() + "/download/"));

    screen->loadMore();
    ASSERT_TRUE(waitIdle(screen));
    EXPECT_EQ(screen->rows()->count(), 40);
    EXPECT_FALSE(screen->noMoreData());
    // The third page adds only 45 - 40 = 5 posts, fewer than the 20 of a full page, and this is
    // what sets noMoreData.
    screen->loadMore();
    ASSERT_TRUE(waitIdle(screen));
    EXPECT_EQ(screen->rows()->count(), 45);
    EXPECT_TRUE(screen->noMoreData());  // a short page ends paging
    // With the end reached this call must not start a request, so the flag can be checked at once
    // without waiting.
    screen->loadMore();
    EXPECT_FALSE(screen->loadingMore());

    // The top bar shows above an offset of 260.
    screen->scrolled(260);
    EXPECT_FALSE(screen->topBarShown());
    screen->scrolled(261);
    EXPECT_TRUE(screen->topBarShown());

    // Page 1 again replaces the list.
    screen->refresh();
    // 20 rows rather than 65 show that the first page took the place of the 45 loaded rows and was
    // not appended to them.
    ASSERT_TRUE(waitIdle(screen));
    EXPECT_EQ(screen->rows()->count(), 20);
}

TEST_F(TimelineLive, PraiseTurnsIntoTakeBackAndBackOneRequestAtATime) {
    auto* screen = open();
    const int row = rowOf(screen, [](const auto& p) { return !p.isHadPraise; });
    ASSERT_GE(row, 0);
    // The row's own post object, updated in place by the reply, so the checks below need no new
    // lookup.
    const PostPtr post = screen->rows()->at(row).post;
    const int before = post->praiseCount;
    // A model reset makes a list view rebuild all its rows, so praise has to be reported as a
    // change of one row.
    int resets = 0;
    QObject::connect(screen->rows(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });

    screen->clickPraise(row);
    EXPECT_TRUE(service->praiseInFlight(post));
    // Were this tap sent as well, the count could not be relied on to end at before + 1 with the
    // praise still set.
    screen->clickPraise(row);  // a second tap meanwhile does nothing
    ASSERT_TRUE(testsupport::waitUntil([&] { return !service->praiseInFlight(post); }));
    EXPECT_TRUE(post->isHadPraise);
    EXPECT_EQ(post->praiseCount, before + 1);
    EXPECT_TRUE(screen->rows()->data(screen->rows()->index(row), PostListModel::roleNumber(13)).toBool());
    EXPECT_TRUE(std::any_of(post->praiseList.cbegin(), post->praiseList.cend(), [this](const auto& p) { return p.userUid == me(); }));

    // The same handler now takes the praise back, because the post is already marked as praised.
    screen->clickPraise(row);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !service->praiseInFlight(post); }));
    EXPECT_FALSE(post->isHadPraise);
    EXPECT_EQ(post->praiseCount, before);
    EXPECT_EQ(resets, 0);  // one row changed, the list was never reset
}

TEST_F(TimelineLive, CommentWithAStickerSurvivesAReloadAndBlankIsNotSent) {
    auto* screen = open();
    // Few comments keep the reload check valid: a post arrives with at most its first 10, and here
    // there are at most 4 + 1 = 5, so the new one is still the last in the list.
    const int row = rowOf(screen, [](const auto& p) { return p.commentCount < 5; });
    ASSERT_GE(row, 0);
    const PostPtr post = screen->rows()->at(row).post;
    // Kept apart from the row, since the refresh below rebuilds the list and the post has to be
    // found again.
    const QString id = post->identifier;
    const int before = post->commentCount;

    screen->clickComment(row);
    EXPECT_TRUE(screen->commentBarShown());
    EXPECT_EQ(screen->waitCommentPost(), post);
    screen->commentInput()->textEdited(QStringLiteral("   "), false);
    screen->sendComment();  // blank: nothing goes out
    EXPECT_EQ(post->commentCount, before);
    EXPECT_TRUE(screen->commentBarShown());

    screen->commentInput()->textEdited(QStringLiteral("真好看"), false);
    screen->commentInput()->clickEmoji(3);
    EXPECT_TRUE(screen->stickerPanelShown());
    // The sticker enters the text as its name in brackets. That plain text is what is sent and
    // stored; only the row's markup turns it into a picture.
    screen->selectEmoji(QStringLiteral("微笑"));
    EXPECT_EQ(screen->commentInput()->text(), QStringLiteral("真好看[微笑]"));
    screen->sendComment();
    // Only the count is waited for, so the input, the bar and the waiting post must have been
    // reset by the time the new count is seen.
    ASSERT_TRUE(testsupport::waitUntil([&] { return post->commentCount == before + 1; }));
    EXPECT_EQ(post->commentList.last().commentContent, QStringLiteral("真好看[微笑]"));
    EXPECT_TRUE(screen->commentInput()->text().isEmpty());
    EXPECT_FALSE(screen->commentBarShown());
    EXPECT_EQ(screen->waitCommentPost(), nullptr);
    // The sticker is a picture in the row's markup.
    const auto& line = screen->rows()->at(row).layout.comments.last();
    EXPECT_TRUE(line.markup.contains(QStringLiteral("qrc:/stickers/"))) << line.markup.toStdString();

    screen->refresh();
    ASSERT_TRUE(waitIdle(screen));
    const int again = rowOf(screen, [&](const auto& p) { return p.identifier == id; });
    ASSERT_GE(again, 0);
    EXPECT_EQ(screen->rows()->at(again).post->commentList.last().commentContent, QStringLiteral("真好看[微笑]"));
}

TEST_F(TimelineLive, MoreCommentsAsksTheSecondPage) {
    auto* screen = open();
    const int row = rowOf(screen, [](const auto& p) { return p.commentCount == 15; });
    ASSERT_GE(row, 0);
    const PostPtr post = screen->rows()->at(row).post;
    EXPECT_EQ(post->commentList.size(), 10);
    // The layout has a loadMore part only while comments are left to fetch: present at 10 of 15,
    // null at 15 of 15.
    EXPECT_FALSE(screen->rows()->at(row).layout.loadMore.isNull());
    screen->clickMoreComment(row);
    ASSERT_TRUE(testsupport::waitUntil([&] { return post->page == 2; }));
    EXPECT_EQ(post->commentList.size(), 15);
    EXPECT_EQ(post->commentList.last().commentContent, QStringLiteral("第15条评论"));
    EXPECT_TRUE(screen->rows()->at(row).layout.loadMore.isNull());
    // Page 3 is empty: nothing changes.
    std::optional<bool> done;
    // Asked through the service because an empty page leaves no trace in the post to wait for. The
    // optional tells "no answer yet" from an answer of false, and an empty page still counts as
    // success.
    service->moreComments(post, [&done](bool ok) { done = ok; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done.has_value(); }));
    EXPECT_TRUE(*done);
    EXPECT_EQ(post->page, 2);
    EXPECT_EQ(post->commentList.size(), 15);
}

TEST_F(TimelineLive, DeletesOwnPostAndAComment) {
    auto* screen = open();
    // A post without comments is chosen so that deleting it cannot take away the commented post
    // needed in the second half.
    const int own = rowOf(screen, [this](const auto& p) { return p.userUid == me() && p.commentList.isEmpty(); });
    ASSERT_GE(own, 0);
    const QString ownId = screen->rows()->at(own).post->identifier;
    screen->clickDelete(own);
    EXPECT_EQ(screen->sheet(), CircleFriendsViewController::DeletePostSheet);
    screen->sheetChosen(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->rows()->contains(ownId); }));
    // value(0) gives an empty string when no toast was shown, so the check fails instead of
    // reading past the list.
    EXPECT_EQ(window.toast()->texts().value(0), QStringLiteral("删除成功"));

    // A comment by demo2 on demo1's post: demo1 may delete it as the post's author.
    const int row = rowOf(screen, [this](const auto& p) {
        // Below 10 comments the whole list came with the post, so the index found below covers
        // every comment.
        return p.userUid == me() && p.commentCount < 10 &&
               std::any_of(p.commentList.cbegin(), p.commentList.cend(), [this](const auto& c) { return c.userUid == other(); });
    });
    ASSERT_GE(row, 0);
    const PostPtr post = screen->rows()->at(row).post;
    const int before = post->commentCount;
    // The search needs no bound, since the row was picked for having a comment by demo2.
    int index = 0;
    while (post->commentList.at(index).userUid != other()) ++index;
    // Read before the deletion, after which the same index may point to another comment or past
    // the end.
    const QString commentId = post->commentList.at(index).identifier;
    screen->clickCommentLine(row, index);
    EXPECT_EQ(screen->sheet(), CircleFriendsViewController::DeleteCommentSheet);
    screen->sheetChosen(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return post->commentCount == before - 1; }));
    EXPECT_FALSE(std::any_of(post->commentList.cbegin(), post->commentList.cend(),
                             [&](const auto& c) { return c.identifier == commentId; }));

    // Loads the list again to show that the post is gone from the server and not just from the
    // rows.
    screen->refresh();
    ASSERT_TRUE(waitIdle(screen));
    EXPECT_FALSE(screen->rows()->contains(ownId));
}

TEST_F(TimelineLive, OthersCommentsAndPostsCannotBeDeletedByTheScreenOrTheServer) {
    auto* screen = open();
    // demo2's comment on demo2's post: no sheet.
    const int row = rowOf(screen, [this](const auto& p) {
        return p.userUid == other() &&
               std::any_of(p.commentList.cbegin(), p.commentList.cend(), [this](const auto& c) { return c.userUid == other(); });
    });
    ASSERT_GE(row, 0);
    const PostPtr post = screen->rows()->at(row).post;
    int index = 0;
    while (post->commentList.at(index).userUid != other()) ++index;
    // demo1 wrote neither the comment nor the post; being the author of the post was enough to get
    // the sheet in the test before.
    screen->clickCommentLine(row, index);
    EXPECT_EQ(screen->sheet(), CircleFriendsViewController::NoSheet);
    screen->clickDelete(row);
    EXPECT_EQ(screen->sheet(), CircleFriendsViewController::NoSheet);
    EXPECT_FALSE(screen->rows()->at(row).layout.canDelete);

    // The raw requests are refused and change nothing.
    auto demo1User = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
    const QString commentId = post->commentList.at(index).identifier;
    // The body names demo2, the real owner, while the session belongs to demo1: the refusal has to
    // come from who is signed in, not from the userUid field.
    EXPECT_FALSE(demo1User->post(QStringLiteral("moment/release/delectComment"), {{"userUid", demo2.uid}, {"commentId", commentId}}).ok);
    EXPECT_FALSE(demo1User->post(QStringLiteral("moment/release/delectRelease"), {{"userUid", demo2.uid}, {"dynamicId", post->identifier}}).ok);
    screen->refresh();
    ASSERT_TRUE(waitIdle(screen));
    // Finding the post by its identifier shows that the refused deletion left it in place; the
    // equal count shows the same for its comment.
    const int again = rowOf(screen, [&](const auto& p) { return p.identifier == post->identifier; });
    ASSERT_GE(again, 0);
    EXPECT_EQ(screen->rows()->at(again).post->commentCount, post->commentCount);

    // A blank comment is refused by the server too.
    EXPECT_FALSE(demo1User->post(QStringLiteral("moment/release/addComment"),
                                 {{"dynamicId", post->identifier}, {"commentContent", "  "}}).ok);
}

TEST_F(TimelineLive, ANewCoverIsKeptFromTheReply) {
    auto* screen = open();
    // The cover address is not part of what open() waits for, so it gets its own wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !UserDefaults::stringValue("backgroundPath").isEmpty(); }));
    const QString seeded = UserDefaults::stringValue("backgroundPath");
    EXPECT_TRUE(seeded.startsWith(server->httpBase() + "/download/"));
    EXPECT_FALSE(screen->cover().isEmpty());

    screen->bgClick();
    EXPECT_EQ(screen->sheet(), CircleFriendsViewController::CoverSheet);
    {
        // Limited to this block, so the route is recorded only for this one choice and the real
        // cover screen can be pushed by hand afterwards.
        testsupport::RouteRecorder<Routes::ChangeBg> opened;
        screen->sheetChosen(0);
        EXPECT_EQ(opened.count<Routes::ChangeBg>(), 1u);
    }
    stack.nav->popToViewController(screen, false);  // the recorder's stand-in
    auto* cover = new ChangeBgViewController();
    stack.nav->pushViewController(cover, false);
    QImage picture(640, 400, QImage::Format_RGB32);
    picture.fill(QColor(0x30, 0x90, 0xC0));
    // Hands over the picture the way a picker would, so no picker has to open.
    cover->processImagePickerComplete(picture, MLImagePickerWrapper::kTagAlbum);
    // The cover screen leaves by itself once the change has gone through, so its disappearance is
    // the sign of success. On a timeout the toasts are printed to show what went wrong.
    ASSERT_TRUE(testsupport::waitUntil([&] { return stack.nav->topViewController() == screen; }, 20000))
        << window.toast()->texts().join('|').toStdString();
    const QString address = UserDefaults::stringValue("backgroundPath");
    EXPECT_NE(address, seeded);
    EXPECT_TRUE(address.startsWith(server->httpBase() + "/download/"));
    EXPECT_EQ(screen->cover(), ui::PictureImages::url(address));

    // A refused change (a name never uploaded) keeps the address.
    std::optional<bool> stored;
    service->changeBackground(QStringLiteral("not-uploaded.jpg"), [&stored](bool ok) { stored = ok; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return stored.has_value(); }));
    EXPECT_FALSE(*stored);
    EXPECT_EQ(UserDefaults::stringValue("backgroundPath"), address);
}

}  // namespace timeline_live_test

namespace timeline_live_test {

// Writes <screenshots>/moments-timeline-<name>-<language>.png once the visible pictures are in.
void shoot(testsupport::QmlHarness& h, const QString& name, const QString& language) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    h.settle();
    // A visible picture with status 2 holds the shot back; hidden items and other statuses do not.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        for (const QString& kind : {QStringLiteral("avatarPicture"), QStringLiteral("coverPicture")})
            for (QQuickItem* picture : h.findAll(kind))
                if (picture->isVisible() && picture->property("status").toInt() == 2) return false;
        // Post pictures share only the start of their object name, so all items are searched by
        // prefix instead of by one exact name.
        for (QQuickItem* item : h.root()->findChildren<QQuickItem*>())
            if (item->objectName().startsWith(QLatin1String("postPicture")) && item->isVisible() &&
                item->property("status").toInt() == 2)
                return false;
        return true;
    }, 20000)) << name.toStdString();
    // Settles once more so that pictures which arrived during the wait are laid out and drawn
    // before the grab.
    h.settle();
    EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/moments-timeline-%1-%2.png").arg(name, language)));
    EXPECT_EQ(h.warnings(), QStringList()) << name.toStdString();
}

TEST_F(TimelineLive, Screenshots) {
    testsupport::NoAnimations still;
    chat::StickerSetFile::writeDataArr({});  // the built-in set for the panel
    auto* screen = open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->cover().isEmpty(); }));
    // Both languages use the same screen, with a new view loaded after each switch. Whatever a
    // pass opens or types must therefore be undone before the next one.
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        MLXLanguageManager::setUserLanguage(language);
        testsupport::QmlHarness h;
        ASSERT_TRUE(testsupport::loadNavigationView(h, stack.nav.get()));
        shoot(h, QStringLiteral("top"), language);
        QQuickItem* list = h.find(QStringLiteral("postList"));
        ASSERT_NE(list, nullptr);
        // A list view's content need not start at 0, so offsets are counted from originY. 900 is
        // well past the 260 at which the top bar appears.
        list->setProperty("contentY", list->property("originY").toDouble() + 900);
        shoot(h, QStringLiteral("scrolled"), language);
        EXPECT_TRUE(screen->topBarShown());

        // A cell with its menu open.
        list->setProperty("contentY", list->property("originY").toDouble() + 330);
        screen->tapMore(0);
        if (!screen->rows()->at(0).menuShown) screen->tapMore(0);  // closed by a touch before: marked first
        shoot(h, QStringLiteral("menu"), language);
        // A touch elsewhere closes the open menu, keeping it out of the next shots.
        screen->touchBegan();

        // The comment bar with the sticker panel.
        screen->clickComment(0);
        screen->commentInput()->textEdited(QStringLiteral("真好看"), false);
        screen->commentInput()->clickEmoji(3);
        screen->selectEmoji(QStringLiteral("微笑"));
        shoot(h, QStringLiteral("stickers"), language);
        screen->hideCommentView();
        // Hiding the bar is not relied on to empty the input; text left here would show up in the
        // next language's shot.
        screen->commentInput()->clear();
        screen->commentInput()->keyboardWillShow();

        // The picture-source sheet.
        list->setProperty("contentY", list->property("originY").toDouble());
        screen->cameraClick();
        shoot(h, QStringLiteral("sheet"), language);
        screen->dismissSourceSheet();

        // The cover screen.
        auto* cover = new ChangeBgViewController();
        stack.nav->pushViewController(cover, false);
        shoot(h, QStringLiteral("cover"), language);
        // Back to the friend circle, which the next pass expects on top when it loads its view.
        stack.nav->popViewControllerAnimated(false);
    }
    // The language is set for the whole process, so it is put back for the tests that run after
    // this one.
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
}

}  // namespace timeline_live_test
