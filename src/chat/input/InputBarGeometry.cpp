/*
 * Computes the frames of the input bar, sticker panel, more panel and reply bar from plain sizes,
 * without any stored state. The two panels work in two steps: a layout function fixes columns,
 * gaps and page sizes, and the item functions then place an index using that same layout. A layout
 * made for another width, page or item count would give frames that don't fit together.
 */
#include "chat/input/InputBarGeometry.h"

#include <QtMath>
#include <algorithm>

namespace chat::geometry {

ToolbarFrames toolbarFrames(double width, double height, bool typing) {
    ToolbarFrames f;
    const double side = 25;
    // The buttons hang from the bottom edge, so they stay put beside the last line when the bar
    // grows taller.
    f.voiceToggle = QRectF(5, height - 12 - side, side, side);
    f.moreButton = QRectF(width - 5 - side, height - 12 - side, side, side);
    f.sendButton = QRectF(width - 5 - 60, height - 8 - 30, 60, 30);
    if (typing)
        f.emojiToggle = QRectF(f.sendButton.left() - 5 - side, height - 11 - side, side, side);
    else
        f.emojiToggle = QRectF(f.moreButton.left() - 5 - side, height - 12 - side, side, side);
    const double left = f.voiceToggle.right() + 5;
    // The composer takes what is left between the toggles: at 375 by 50 it starts at 35 and is 275
    // wide, or 240 while typing. Narrow bars give 0 instead of a negative size.
    f.composer = QRectF(left, 8, std::max(0.0, f.emojiToggle.left() - 5 - left), std::max(0.0, height - 16));
    f.holdDown = f.composer;
    return f;
}

EmojiPanelLayout emojiPanelLayout(double screenWidth, double panelHeight, int setCount, bool firstPage) {
    EmojiPanelLayout l;
    l.width = screenWidth;
    l.height = panelHeight;
    l.tabRow = QRectF(0, 0, screenWidth, 50);
    // Tabs are 40 wide, one every 50 from x 10, so the last ends at 50 times the count and 10
    // remains as right margin.
    l.tabContentWidth = 50.0 * std::max(0, setCount) + 10;
    l.pageArea = QRectF(0, 50, screenWidth, panelHeight - 50);
    // In the page area's holder view.
    l.deleteButton = QRectF(screenWidth - 54, (panelHeight - 50) - 44, 46, 36);
    l.item = firstPage ? QSizeF(0.08 * screenWidth, 0.08 * screenWidth) : QSizeF(0.16 * screenWidth, 0.21 * screenWidth);
    l.minimumInteritemSpacing = firstPage ? 15 : 10;
    const double avail = screenWidth - 2 * l.inset;
    // A row of n cells has n - 1 gaps, hence one spacing added to the available width. At 375 the
    // first page has 30 wide cells: (355 + 15) / 45 gives 8 columns; other pages have 60 wide
    // cells and get 5. The minimum of 1 also keeps emojiCellFrame() from dividing by zero.
    l.columns = std::max(1, int(std::floor((avail + l.minimumInteritemSpacing) / (l.item.width() + l.minimumInteritemSpacing))));
    // Spreads the spare width so that the last column touches the right inset: 355 - 8 * 30 = 115
    // over 7 gaps, about 16.4 each.
    l.interitemSpacing = l.columns > 1 ? (avail - l.columns * l.item.width()) / (l.columns - 1) : 0;
    return l;
}

QRectF emojiTabFrame(int index) { return QRectF(10 + 50.0 * index, 5, 40, 40); }

QRectF emojiCellFrame(const EmojiPanelLayout& l, int index) {
    const int row = index / l.columns;
    const int column = index % l.columns;
    return QRectF(l.inset + column * (l.item.width() + l.interitemSpacing), l.inset + row * (l.item.height() + l.lineSpacing),
                  l.item.width(), l.item.height());
}

double emojiGridContentHeight(const EmojiPanelLayout& l, int count) {
    if (count <= 0) return 2 * l.inset;
    // Rounds up to whole rows: 9 stickers in 8 columns need 2 rows, with one line gap between
    // them.
    const int rows = (count + l.columns - 1) / l.columns;
    return 2 * l.inset + rows * l.item.height() + (rows - 1) * l.lineSpacing;
}

QRectF emojiCellImageFrame(double w, bool address) {
    return address ? QRectF(0, 0, 0.16 * w, 0.16 * w) : QRectF(0, 0, 0.08 * w, 0.08 * w);
}

QRectF emojiCellLabelFrame(double w) { return QRectF(0, 0.16 * w, 0.16 * w, 0.05 * w); }

MorePanelLayout morePanelLayout(double screenWidth, double screenHeight, double panelHeight, int itemCount, bool pad) {
    MorePanelLayout l;
    l.k = screenWidth / 375.0;
    l.width = screenWidth;
    l.perRow = pad ? 10 : 4;
    l.perPage = pad ? 20 : 8;
    l.item = QSizeF(70 * l.k, std::floor(76 * l.k));
    // Equal gaps stand between the items and at both edges, hence perRow + 1 of them: at 375 with
    // 4 per row, (375 - 280) / 5 = 19.
    l.gapX = (screenWidth - l.perRow * 70 * l.k) / (l.perRow + 1);
    double scrollHeight = panelHeight - 22;
    // Tall screens give up 20 more at the bottom. With the heights from bottomPanelHeight() the
    // scroll area is 248 either way: 270 - 22 or 290 - 42.
    if (screenHeight >= 812) scrollHeight -= 20;
    l.scrollView = QRectF(0, 0, screenWidth, scrollHeight);
    l.pageControl = QRectF(0, l.scrollView.bottom(), screenWidth, 22);
    // A partly filled page counts as a page: 9 items at 8 per page make 2, and no items make 0.
    l.pages = itemCount / l.perPage + (itemCount % l.perPage ? 1 : 0);
    l.contentSize = QSizeF(screenWidth * l.pages, scrollHeight);
    return l;
}

QRectF moreItemFrame(const MorePanelLayout& l, int i) {
    const int page = i / l.perPage;
    // This row counts through all pages, so the rows of earlier pages are subtracted below; that
    // needs perPage to equal rows * perRow. At 375, item 9 is page 1, row 2, column 1, so x is 375
    // + 19 + 89 = 483 and y is 13, the top row.
    const int row = i / l.perRow;
    const int column = i - row * l.perRow;
    return QRectF(page * l.width + l.gapX + column * (l.item.width() + l.gapX),
                  l.gapY + (row - l.rows * page) * (l.item.height() + l.gapY), l.item.width(), l.item.height());
}

QRectF moreItemButtonFrame(double k) { return QRectF(6 * k, 0, 58 * k, 58 * k); }

QRectF moreItemLabelFrame(double k) { return QRectF(0, 58 * k + 6 * k, 70 * k, 12 * k); }

int morePageForOffset(double offsetX, double width) {
    if (width <= 0) return 0;
    // Rounds to the nearest page: at width 375, offset 187 gives 0 and 188 gives 1. The result is
    // not limited to existing pages; the caller does that.
    return int(std::floor((offsetX - width / 2) / width)) + 1;
}

ReplyBarFrames replyBarFrames(double width) {
    ReplyBarFrames f;
    f.icon = QRectF(10, 10, 30, 30);
    f.line = QRectF(50, 5, 4, 40);
    // Name and text share this left edge, 10 past the line, and each takes half of the bar's 50
    // height.
    const double left = f.line.right() + 10;
    const double labelWidth = std::max(0.0, width - 10 - left);
    f.name = QRectF(left, 0, labelWidth, 25);
    f.text = QRectF(left, 25, labelWidth, 25);
    f.cancel = QRectF(width - 20 - 20, 15, 20, 20);
    return f;
}

double bottomPanelHeight(double screenHeight) { return screenHeight >= 812 ? 290 : 270; }

}  // namespace chat::geometry
