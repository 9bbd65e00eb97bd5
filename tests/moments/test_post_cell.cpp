// The timeline's pieces without a server: the post cell's heights and anchors, the menu's state,
// the praise row's avatars per line, the comment bar's rules, the top bar's threshold and the
// picture-source sheet's geometry.
#include "moments/cover/ChangeBgViewController.h"
#include "moments/rows/PraiseRowLayout.h"
#include "moments/timeline/CircleFriendsCommentInputTool.h"
#include "moments/timeline/PostCellPresenter.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace moments;

namespace post_cell_test {

// Builds a post by user 1001 with just the parts a test asks for. Praising users are numbered from
// 2000 and commenting users from 3000, so neither is the viewer 1001. The comment total is
// separate from the comments listed, which lets a test describe a partly loaded post. Without a
// position the key is left out altogether.
PostPresentationEntity postWith(int pictures, bool position, int praises, int comments, int commentCount) {
    QVariantMap d{{"id", "1"}, {"userUid", "1001"}, {"nickname", "Demo"}, {"releaseContent", "周末去爬山"}};
    QVariantList resources;
    for (int i = 0; i < pictures; ++i) resources.append(QVariantMap{{"id", i}, {"resourceUrl", QString("http://h/%1.jpg").arg(i)}});
    d.insert("resourceList", resources);
    if (position) d.insert("releasePosition", "北京市·朝阳区");
    QVariantList p;
    for (int i = 0; i < praises; ++i) p.append(QVariantMap{{"id", i}, {"userUid", 2000 + i}, {"nickname", "P"}});
    d.insert("praiseList", p);
    QVariantList c;
    for (int i = 0; i < comments; ++i)
        c.append(QVariantMap{{"id", i}, {"userUid", 3000 + i}, {"nickname", "C"}, {"commentContent", "好"}});
    d.insert("commentList", c);
    d.insert("commentCount", commentCount);
    return PostPresentationEntity::initWithPostDictionary(d);
}

// Heights are compared as differences against a post without pictures or position, so the test
// does not depend on the font's measured text height.
TEST(PostCell, HeightsAndAnchorsFollowThePictureGrid) {
    const double W = 375;
    const auto base = PostCellPresenter::layout(postWith(0, false, 0, 0, 0), 1001, W, nullptr);
    // The grid has a gap of 10 above and 10 below. One picture takes 100, so the position starts
    // at 10 + 100 + 10 = 120; several take 105 for each row of three, so nine give 10 + 3 * 105 +
    // 10 = 335 and twelve 10 + 4 * 105 + 10 = 440. The extra height is this value less the 10 that
    // a post without pictures has there anyway.
    struct Case {
        int pictures;
        double positionBelowText;  // the position line's top below the text's bottom
        int shown;
        double extraHeight;  // over the post without pictures
    } cases[] = {
        {0, 10, 0, 0},
        {1, 120, 1, 110},
        {3, 125, 3, 115},
        {9, 335, 9, 325},
        {12, 440, 9, 430},  // the height counts all twelve, nine are shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pictures);
        const auto l = PostCellPresenter::layout(postWith(c.pictures, true, 0, 0, 0), 1001, W, nullptr);
        EXPECT_DOUBLE_EQ(l.position.top() - l.text.bottom(), c.positionBelowText);
        ASSERT_EQ(l.pictures.size(), c.shown);
        if (c.shown > 0) {
            EXPECT_EQ(l.pictures.first(), QRectF(l.nickname.left(), l.text.bottom() + 10, 100, 100));
            // Pictures run left to right in threes, 105 apart. With nine shown the last has index
            // 8, column 2 and row 2, so it sits 210 to the right of the first and 210 below it.
            EXPECT_EQ(l.pictures.last().topLeft(),
                      QPointF(l.nickname.left() + ((c.shown - 1) % 3) * 105, l.text.bottom() + 10 + ((c.shown - 1) / 3) * 105));
        }
        const auto noPosition = PostCellPresenter::layout(postWith(c.pictures, false, 0, 0, 0), 1001, W, nullptr);
        EXPECT_DOUBLE_EQ(noPosition.rowHeight - base.rowHeight, c.extraHeight);
        // The position adds its line and 10; without it the time sits right under the grid.
        EXPECT_DOUBLE_EQ(l.rowHeight - noPosition.rowHeight, TextMetrics::lineHeight(PostCellPresenter::smallFont()) + 10);
        // The position rectangle keeps its top even when there is no position, and the time line
        // takes that same place.
        EXPECT_DOUBLE_EQ(noPosition.time.top(), noPosition.position.top());
        EXPECT_DOUBLE_EQ(l.time.top(), l.position.bottom() + 10);
        // The height is asked for without a full layout here, and it must match the laid-out row
        // exactly, or the list would reserve the wrong space for a cell.
        EXPECT_EQ(PostCellPresenter::heightForData(postWith(c.pictures, true, 0, 0, 0), W), l.rowHeight);
    }
}

TEST(PostCell, CommentAreaByPraisesCommentsAndPaging) {
    const double W = 375;
    const double b = W - 93;
    // Returns the layout together with the separately computed height of the comment area, so that
    // the two can be checked against each other. The width passed on is 375 - 93 = 282.
    const auto area = [&](int praises, int comments, int count) {
        const auto post = postWith(0, false, praises, comments, count);
        return std::make_pair(PostCellPresenter::layout(post, 1001, W, nullptr),
                              PostCellPresenter::heightForcomments(post.commentList, post.praiseList, b, post));
    };
    // An area with nothing in it has the height -10, not 0. The row adds the area's height as it
    // is, so the negative value takes back a gap of 10. That is why the row with praises below is
    // taller by praisesH + 10.
    const auto [empty, emptyH] = area(0, 0, 0);
    EXPECT_EQ(emptyH, -10);
    EXPECT_EQ(empty.commentArea.height(), -10);

    const auto [praisesOnly, praisesH] = area(3, 0, 0);
    EXPECT_EQ(praisesOnly.praiseLine.top(), 7);
    // The praises have 7 above and 7 below them, and there is no divider without comments.
    EXPECT_DOUBLE_EQ(praisesH, praisesOnly.praiseLine.height() + 14);
    EXPECT_TRUE(praisesOnly.divider.isNull());
    EXPECT_DOUBLE_EQ(praisesOnly.rowHeight - empty.rowHeight, praisesH + 10);

    const auto [commentsOnly, commentsH] = area(0, 3, 3);
    ASSERT_EQ(commentsOnly.comments.size(), 3);
    EXPECT_EQ(commentsOnly.comments[0].frame.top(), 7);
    EXPECT_TRUE(commentsOnly.loadMore.isNull());
    // The comments start 7 down, and each line adds its own height and 4, the last one included.
    double sum = 7;
    for (const auto& line : commentsOnly.comments) sum += line.frame.height() + 4;
    EXPECT_DOUBLE_EQ(commentsH, sum);

    // Three shown of ten: the load-more button under the last line and 30 more points.
    const auto [paged, pagedH] = area(0, 3, 10);
    // The button is 20 high and starts where the comments end, which leaves 10 of the 30 extra
    // points below it.
    EXPECT_DOUBLE_EQ(pagedH - commentsH, 30);
    EXPECT_DOUBLE_EQ(paged.loadMore.top(), commentsH);
    EXPECT_EQ(paged.loadMore.height(), 20);

    const auto [both, bothH] = area(2, 2, 2);
    // With both parts present the divider closes the praise block (7 + line + 7), and the first
    // comment starts 5 under it instead of at 7.
    EXPECT_DOUBLE_EQ(both.divider.top(), both.praiseLine.height() + 14);
    EXPECT_DOUBLE_EQ(both.comments[0].frame.top(), both.divider.top() + 5);
    EXPECT_GT(bothH, 0);
}

TEST(PostCell, DeleteOnlyOnOwnPostsAndPraiseLinksCarryTheUser) {
    auto post = postWith(0, false, 2, 1, 1);
    // The second argument of layout is the viewer's uid: the post belongs to 1001, so only that
    // viewer may delete it.
    EXPECT_TRUE(PostCellPresenter::layout(post, 1001, 375, nullptr).canDelete);
    EXPECT_FALSE(PostCellPresenter::layout(post, 1002, 375, nullptr).canDelete);
    // A praised name is a link made of a prefix and the user's uid. A link without the prefix
    // yields no uid, even if it ends in a number.
    EXPECT_EQ(PostCellPresenter::praiseUidOf(PostCellPresenter::praiseLinkPrefix() + "2001"), std::optional<qint64>(2001));
    EXPECT_EQ(PostCellPresenter::praiseUidOf("https://example.com/2001"), std::nullopt);
    // Server texts are escaped: a name is never markup.
    post.praiseList[0].nickname = "<img src=x>";
    EXPECT_FALSE(PostCellPresenter::praiseMarkup(post.praiseList).contains("<img src=x>"));
    post.commentList[0].nickname = "<b>";
    post.commentList[0].commentContent = "<a href=y>z</a>";
    const QString markup = PostCellPresenter::commentMarkup(post.commentList[0], nullptr);
    EXPECT_TRUE(markup.contains("&lt;a href=y&gt;"));
    EXPECT_TRUE(markup.contains("&lt;b&gt;:"));
}

// The steps act on one menu in sequence, so their order matters. A tap flips the tag between 100
// and 101 and the visibility with it, while a touch outside hides the menu and leaves the tag at
// 101. The next tap therefore only moves the tag back to 100, and it takes a second one to show
// the menu again.
TEST(PostCell, MenuOpensClosesAndAnOutsideTouchOnlyHides) {
    PostMenuState m;
    struct Step {
        const char* action;
        int tag;
        bool shown;
    } steps[] = {
        {"more", 101, true}, {"more", 100, false},                            // opens, closes
        {"more", 101, true}, {"touch", 101, false}, {"more", 100, false}, {"more", 101, true},
    };
    for (const Step& s : steps) {
        if (QByteArray(s.action) == "more") m.tapMore();
        else m.dismiss();
        EXPECT_EQ(m.tag(), s.tag) << s.action;
        EXPECT_EQ(m.shown(), s.shown) << s.action;
    }
    EXPECT_EQ(m.width(), 164);
}

TEST(PraiseRow, AvatarsPerLineByWidth) {
    const std::pair<double, int> cases[] = {{320, 6}, {375, 8}, {390, 8}, {414, 9}, {428, 9}};
    for (const auto& [width, perLine] : cases) EXPECT_EQ(PraiseRowLayout::avatarsPerLine(width), perLine) << width;
    // On 375 the ninth praise starts the second line.
    EXPECT_EQ(PraiseRowLayout::avatarFrame(8, 375), QRectF(40, 44, 33, 33));
    // Index 7 is the last place on the first line, at x = 40 + 7 * 38 = 306. Index 8 returns to x
    // = 40 and moves down by 38, from 6 to 44.
    EXPECT_EQ(PraiseRowLayout::avatarFrame(7, 375), QRectF(40 + 38 * 7, 6, 33, 33));
}

// A sticker counts with its full token length and goes in whole or not at all: 146 + 4 = 150 fits,
// 147 + 4 = 151 is refused and leaves the text untouched. Typed or pasted text is cut to 150
// instead.
TEST(CommentBar, KeepsTheTextWithin150WithStickersAsTokens) {
    const QString token = QStringLiteral("[微笑]");  // 4 characters
    struct Case {
        const char* name;
        int before;
        bool taken;
    } cases[] = {{"146 + token taken", 146, true}, {"147 + token refused", 147, false}};
    for (const Case& c : cases) {
        CircleFriendsCommentInputTool bar;
        bar.textEdited(QString(c.before, QLatin1Char('a')), false);
        EXPECT_EQ(bar.insertSticker(QStringLiteral("微笑")), c.taken) << c.name;
        EXPECT_EQ(bar.text().size(), c.taken ? 150 : c.before) << c.name;
    }
    CircleFriendsCommentInputTool bar;
    bar.textEdited(QString(200, QLatin1Char('b')), false);  // a paste
    EXPECT_EQ(bar.text(), QString(150, QLatin1Char('b')));
    bar.textEdited(QString(152, QLatin1Char('c')), true);  // composing: not cut yet
    EXPECT_EQ(bar.text().size(), 152);
    bar.textEdited(QString(152, QLatin1Char('c')), false);  // committed
    EXPECT_EQ(bar.text().size(), 150);

    // Three stickers tapped one after another go in tapping order at the saved caret.
    CircleFriendsCommentInputTool order;
    order.textEdited(QStringLiteral("你好世界"), false);
    int focus = 0;
    QObject::connect(&order, &CircleFriendsCommentInputTool::focusRequested, [&focus] { ++focus; });
    // The argument is the caret position to insert at, here behind the first two characters. Each
    // sticker moves the caret past its own token, so the next one lands after it; the final caret
    // is 2 + 4 + 4 + 3 = 13.
    order.clickEmoji(2);
    EXPECT_TRUE(order.emojiSelected());
    for (const char* desc : {"微笑", "大笑", "酷"}) order.insertSticker(QString::fromUtf8(desc));
    EXPECT_EQ(order.text(), QStringLiteral("你好[微笑][大笑][酷]世界"));
    EXPECT_EQ(order.caret(), 2 + 4 + 4 + 3);
    order.keyboardWillShow();
    EXPECT_FALSE(order.emojiSelected());
    // The counter covers all three clickEmoji calls of this bar, and together they ask for the
    // keyboard focus just once.
    order.clickEmoji(0);
    order.clickEmoji(0);
    EXPECT_EQ(focus, 1);
    EXPECT_TRUE(order.sendVisible());
    order.clear();
    EXPECT_FALSE(order.sendVisible());
}

// The panel ends at the bottom of the screen, so its top is the screen height less its own: 667 -
// 165 = 502 and 812 - 185 = 627. The taller screen gets 20 points more. Hidden, the top equals the
// screen height and the panel lies just below the visible area.
TEST(SourceSheet, PanelTopOnBothScreenHeights) {
    EXPECT_EQ(FriendCircleAlertGeometry::shownTop(667), 502);
    EXPECT_EQ(FriendCircleAlertGeometry::panelHeight(667), 165);
    EXPECT_EQ(FriendCircleAlertGeometry::shownTop(812), 627);
    EXPECT_EQ(FriendCircleAlertGeometry::panelHeight(812), 185);
    EXPECT_EQ(FriendCircleAlertGeometry::hiddenTop(667), 667);
}

}  // namespace post_cell_test
