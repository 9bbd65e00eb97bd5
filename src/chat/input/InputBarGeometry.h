#pragma once
// The frames of the input bar and its panels, as pure functions of the sizes they depend on
// (points). The views bind to these; the tests check them as tables.

#include <QRectF>
#include <QSizeF>

namespace chat::geometry {

// ---- the input bar ----
struct ToolbarFrames {
    QRectF voiceToggle;
    QRectF composer;
    QRectF holdDown;  // the composer's frame
    QRectF emojiToggle;
    QRectF moreButton;
    QRectF sendButton;
};
// `typing`: the send button shows (the emoji toggle then stands 5 left of it, 11 above the bottom).
ToolbarFrames toolbarFrames(double width, double height, bool typing);
inline constexpr double kToolbarDefaultHeight = 50;

// ---- the sticker panel ----
struct EmojiPanelLayout {
    double width = 0;   // W, the screen's width
    double height = 0;  // H, the panel's height
    QRectF tabRow;
    double tabContentWidth = 0;
    QRectF pageArea;
    QRectF deleteButton;
    QSizeF item;
    double inset = 10;
    double lineSpacing = 10;
    double minimumInteritemSpacing = 0;
    int columns = 1;
    double interitemSpacing = 0;  // as laid out: the row's spare width shared between its gaps
};
EmojiPanelLayout emojiPanelLayout(double screenWidth, double panelHeight, int setCount, bool firstPage);
QRectF emojiTabFrame(int index);
inline constexpr QRectF kEmojiTabIconFrame{5, 5, 30, 30};
// The cell of sticker `index` in the grid (flow layout: rows filled left to right).
QRectF emojiCellFrame(const EmojiPanelLayout& layout, int index);
double emojiGridContentHeight(const EmojiPanelLayout& layout, int count);
// Inside a cell: a server sticker's picture and name line, or a built-in sticker's picture.
QRectF emojiCellImageFrame(double screenWidth, bool address);
QRectF emojiCellLabelFrame(double screenWidth);

// ---- the more panel ----
struct MorePanelLayout {
    double k = 1;
    double width = 0;  // W
    int perRow = 4;
    int rows = 2;
    int perPage = 8;
    QSizeF item;
    double gapX = 0;
    double gapY = 13;
    QRectF scrollView;
    QRectF pageControl;
    int pages = 0;
    QSizeF contentSize;
};
MorePanelLayout morePanelLayout(double screenWidth, double screenHeight, double panelHeight, int itemCount,
                                bool pad = false);
QRectF moreItemFrame(const MorePanelLayout& layout, int index);
// Inside an item view.
QRectF moreItemButtonFrame(double k);
QRectF moreItemLabelFrame(double k);
// The page shown once the scroll view stops at that offset.
int morePageForOffset(double offsetX, double width);

// ---- the reply bar ----
struct ReplyBarFrames {
    QRectF icon;
    QRectF line;
    QRectF name;
    QRectF text;
    QRectF cancel;
};
inline constexpr double kReplyBarHeight = 50;
ReplyBarFrames replyBarFrames(double width);

// The bottom box of the chat screen (emoji or more panel): 290 on screens at least 812 high.
double bottomPanelHeight(double screenHeight);

}  // namespace chat::geometry
