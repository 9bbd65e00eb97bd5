// The input bar's frames as tables: the bar in its empty and typing layouts, the sticker panel's
// cells, tabs and delete button, the more panel's items and pages at 375 and 414 points, the
// reply bar; and the message menu's entries by kind.
#include "chat/input/InputBarGeometry.h"
#include "chat/input/MessageMenuItem.h"
#include "chat/input/MoreMenuView.h"
#include "foundation/MLXLanguageManager.h"

#include <gtest/gtest.h>

using namespace chat;
using namespace chat::geometry;

namespace {

TEST(InputToolbarFrames, TypingMovesTheEmojiToggleBesideTheSendButton) {
    const ToolbarFrames empty = toolbarFrames(375, 50, false);
    EXPECT_EQ(empty.voiceToggle, QRectF(5, 13, 25, 25));
    EXPECT_EQ(empty.moreButton, QRectF(345, 13, 25, 25));
    EXPECT_EQ(empty.emojiToggle, QRectF(315, 13, 25, 25));  // 5 left of the more button, 12 above the bottom
    EXPECT_EQ(empty.composer, QRectF(35, 8, 275, 34));
    EXPECT_EQ(empty.holdDown, empty.composer);
    EXPECT_EQ(empty.sendButton, QRectF(310, 12, 60, 30));

    const ToolbarFrames typing = toolbarFrames(375, 50, true);
    EXPECT_EQ(typing.sendButton, QRectF(310, 12, 60, 30));
    EXPECT_TRUE(typing.sendButton.contains(typing.moreButton));  // shown over the more button
    EXPECT_EQ(typing.emojiToggle, QRectF(280, 14, 25, 25));       // 5 left of the send button, 11 above the bottom
    EXPECT_EQ(typing.composer, QRectF(35, 8, 240, 34));
}

TEST(EmojiPanelFrames, StickerCellsAt375Points) {
    const EmojiPanelLayout first = emojiPanelLayout(375, 270, 3, true);
    EXPECT_DOUBLE_EQ(first.item.width(), 30);
    EXPECT_DOUBLE_EQ(first.item.height(), 30);
    EXPECT_DOUBLE_EQ(first.minimumInteritemSpacing, 15);
    EXPECT_DOUBLE_EQ(first.lineSpacing, 10);
    EXPECT_DOUBLE_EQ(first.inset, 10);
    EXPECT_EQ(first.columns, 8);
    EXPECT_GE(first.interitemSpacing, 15);
    EXPECT_EQ(emojiCellFrame(first, 0), QRectF(10, 10, 30, 30));
    EXPECT_NEAR(emojiCellFrame(first, 7).right(), 365, 1e-9);  // the row fills the width inside the insets
    EXPECT_EQ(emojiCellFrame(first, 8), QRectF(10, 50, 30, 30));

    const EmojiPanelLayout set = emojiPanelLayout(375, 270, 3, false);
    EXPECT_DOUBLE_EQ(set.item.width(), 60);
    EXPECT_DOUBLE_EQ(set.item.height(), 78.75);
    EXPECT_DOUBLE_EQ(set.minimumInteritemSpacing, 10);
    EXPECT_EQ(set.columns, 5);
    EXPECT_EQ(emojiCellImageFrame(375, true), QRectF(0, 0, 60, 60));
    EXPECT_EQ(emojiCellLabelFrame(375), QRectF(0, 60, 60, 18.75));
    EXPECT_EQ(emojiCellImageFrame(375, false), QRectF(0, 0, 30, 30));
}

TEST(EmojiPanelFrames, TheDeleteButtonAndTheTabsInThe270PointPanel) {
    const EmojiPanelLayout l = emojiPanelLayout(375, 270, 5, true);
    EXPECT_EQ(l.pageArea, QRectF(0, 50, 375, 220));
    EXPECT_EQ(l.deleteButton, QRectF(375 - 54, 176, 46, 36));
    EXPECT_EQ(l.tabRow, QRectF(0, 0, 375, 50));
    EXPECT_DOUBLE_EQ(l.tabContentWidth, 260);  // five sets
    EXPECT_DOUBLE_EQ(emojiPanelLayout(375, 270, 0, true).tabContentWidth, 10);
    EXPECT_EQ(emojiTabFrame(0), QRectF(10, 5, 40, 40));
    EXPECT_EQ(emojiTabFrame(2), QRectF(110, 5, 40, 40));
    EXPECT_DOUBLE_EQ(bottomPanelHeight(667), 270);
    EXPECT_DOUBLE_EQ(bottomPanelHeight(812), 290);
}

struct MoreCase {
    double width;
    int index;
    QRectF frame;
};

TEST(MorePanelFrames, ItemsAt375And414Points) {
    const MoreCase cases[] = {
        {375, 0, QRectF(19, 13, 70, 76)},
        {375, 4, QRectF(19, 102, 70, 76)},
        {375, 8, QRectF(394, 13, 70, 76)},
        {375, 3, QRectF(19 + 3 * 89, 13, 70, 76)},
    };
    for (const MoreCase& c : cases) {
        SCOPED_TRACE(c.index);
        const MorePanelLayout l = morePanelLayout(c.width, 667, 270, 9);
        const QRectF f = moreItemFrame(l, c.index);
        EXPECT_NEAR(f.x(), c.frame.x(), 1e-9);
        EXPECT_NEAR(f.y(), c.frame.y(), 1e-9);
        EXPECT_NEAR(f.width(), c.frame.width(), 1e-9);
        EXPECT_NEAR(f.height(), c.frame.height(), 1e-9);
    }
    const MorePanelLayout wide = morePanelLayout(414, 736, 270, 4);
    EXPECT_NEAR(wide.k, 1.104, 1e-12);
    EXPECT_NEAR(wide.item.width(), 77.28, 1e-9);
    EXPECT_DOUBLE_EQ(wide.item.height(), 83);  // 83.904 cut
    EXPECT_NEAR(wide.gapX, 20.976, 1e-9);
    EXPECT_NEAR(moreItemFrame(wide, 1).x(), 20.976 * 2 + 77.28, 1e-9);
    EXPECT_NEAR(moreItemButtonFrame(wide.k).width(), 58 * 1.104, 1e-9);
    EXPECT_NEAR(moreItemLabelFrame(wide.k).y(), 64 * 1.104, 1e-9);
}

TEST(MorePanelFrames, PagesAndTheIndicator) {
    const MorePanelLayout four = morePanelLayout(375, 667, 270, 4);
    EXPECT_EQ(four.pages, 1);
    EXPECT_EQ(four.contentSize, QSizeF(375, 248));
    EXPECT_EQ(four.pageControl, QRectF(0, 248, 375, 22));
    const MorePanelLayout nine = morePanelLayout(375, 667, 270, 9);
    EXPECT_EQ(nine.pages, 2);
    EXPECT_DOUBLE_EQ(nine.contentSize.width(), 750);
    const MorePanelLayout tall = morePanelLayout(375, 812, 290, 9);
    EXPECT_DOUBLE_EQ(tall.scrollView.height(), 290 - 22 - 20);
    EXPECT_EQ(morePageForOffset(0, 375), 0);
    EXPECT_EQ(morePageForOffset(375, 375), 1);
    EXPECT_EQ(morePageForOffset(200, 375), 1);
    EXPECT_EQ(morePageForOffset(187, 375), 0);
    const MorePanelLayout pad = morePanelLayout(768, 1024, 270, 21, true);
    EXPECT_EQ(pad.perRow, 10);
    EXPECT_EQ(pad.pages, 2);
}

TEST(MorePanel, ItemsAreReplacedByANewListAndKeptWithNone) {
    MoreMenuView view(375, 667, 270);
    view.setShareMenuItems(QList<MoreMenuItem>{{"chat_photo_ic", "照片", 1}, {"chat_ca_ic", "拍照", 2}});
    ASSERT_EQ(view.items().size(), 2);
    EXPECT_TRUE(view.pageControlHidden());
    view.setShareMenuItems(std::nullopt);
    EXPECT_EQ(view.items().size(), 2);
    QList<MoreMenuItem> nine;
    for (int i = 0; i < 9; ++i) nine.append({"chat_video_ic", QString::number(i), 100 + i});
    view.setShareMenuItems(nine);
    EXPECT_EQ(view.items().size(), 9);
    EXPECT_EQ(view.numberOfPages(), 2);
    EXPECT_FALSE(view.pageControlHidden());
    EXPECT_DOUBLE_EQ(view.contentWidth(), 750);
}

TEST(ReplyBarFrames, LabelsEndTenInsideTheRightEdge) {
    const ReplyBarFrames f = replyBarFrames(375);
    EXPECT_EQ(f.icon, QRectF(10, 10, 30, 30));
    EXPECT_EQ(f.line, QRectF(50, 5, 4, 40));
    EXPECT_EQ(f.name, QRectF(64, 0, 301, 25));
    EXPECT_EQ(f.text, QRectF(64, 25, 301, 25));
    EXPECT_EQ(f.cancel, QRectF(335, 15, 20, 20));
}

struct MenuCase {
    quint64 type;
    const char* title;
    const char* image;
    bool lookedUp;
};

TEST(MessageMenuItems, ItemWithTypeTable) {
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    const MenuCase cases[] = {
        {0, "撤回", "im_longPress_revoke", true},      {1, "复制", "im_longPress_ear", false},
        {2, "踢出群聊", "im_longPress_forward", true}, {3, "删除", "im_longPress_delete", true},
        {4, "引用", "im_longPress_quote", false},      {5, "添加表情", "im_longPress_multi", true},
        {6, "转文字", "im_longPress_transfer", false}, {7, "收起文字", "im_longPress_transfer", false},
        {8, "转发", "im_longPress_forward", true},     {9, "分享", "im_longPress_share", false},
        {10, "复制", "im_longPress_copy", true},       {11, "禁言", "im_longPress_read", true},
        {12, "回复", "im_longPress_reply", true},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.type);
        const MessageMenuItem item = MessageMenuItem::itemWithType(c.type);
        EXPECT_EQ(item.itemType, c.type);
        const QString key = QString::fromUtf8(c.title);
        EXPECT_EQ(item.title, c.lookedUp ? mlxTr(key) : key);
        if (c.lookedUp) {
            EXPECT_NE(item.title, key);  // English differs from the key
        }
        EXPECT_EQ(item.image, QString::fromUtf8(c.image));
        EXPECT_FALSE(item.titleColor.has_value());
    }
    const MessageMenuItem none = MessageMenuItem::itemWithType(13);
    EXPECT_EQ(none.itemType, 13u);
    EXPECT_TRUE(none.title.isNull());
    EXPECT_TRUE(none.image.isNull());

    const MessageMenuItem titled = MessageMenuItem::itemTitle(QStringLiteral("x"), QColor(Qt::red));
    EXPECT_EQ(titled.itemType, 0u);
    EXPECT_EQ(titled.titleColor, QColor(Qt::red));
    EXPECT_TRUE(MessageMenuItem::itemTitle(QStringLiteral("x")).image.isNull());
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
}

}  // namespace
