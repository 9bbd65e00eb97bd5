/*
 * Computes where each part of a post's detail header goes. Parts are stacked downward from the
 * text's bottom: a running area height adds the pictures and then the optional position line, and
 * the time line hangs below it. The buttons and the bar then align with the time line's centre.
 */
#include "moments/detail/PostDetailLayout.h"

#include "foundation/CustomFontSizeTool.h"
#include "foundation/TimeTool.h"
#include "moments/timeline/PostCellPresenter.h"

namespace moments {

QFont PostDetailLayout::nameFont() { return UIFont::systemFontOfSize(15); }
QFont PostDetailLayout::textFont() { return UIFont::fontWithName(QStringLiteral("Helvetica"), 15); }
QFont PostDetailLayout::positionFont() { return UIFont::systemFontOfSize(14); }
QFont PostDetailLayout::timeFont() { return UIFont::systemFontOfSize(13); }

double PostDetailLayout::commentRowHeight() { return TextMetrics::lineHeight(UIFont::systemFontOfSize(14)) + 40; }

PostDetailHeader PostDetailLayout::header(const PostPresentationEntity& post, qint64 loginUid, double width,
                                          const StickerCatalog* stickers) {
    // A sticker picture stands for one em of the text's font when measuring.
    QString measured = post.releaseContent;
    if (stickers) {
        QString out;
        qsizetype at = 0;
        // at marks the end of the last token copied, so tokens must come in ascending order
        // without overlap.
        for (const StickerCatalog::Token& t : stickers->tokensIn(measured)) {
            out += measured.mid(at, t.start - at) + QChar(0x3000);
            at = t.start + t.length;
        }
        measured = out + measured.mid(at);
    }
    PostDetailHeader h;
    h.avatar = QRectF(11, 10, 37, 37);
    const double left = h.avatar.right() + 10;
    h.name = QRectF(left, 11, std::max(0.0, width - left - 43), TextMetrics::lineHeight(nameFont()));
    // At a width of 375, left is 11 + 37 + 10 = 58 and the text gets 375 - 58 - 43 = 274; the
    // lower bound of 1 keeps the measuring width positive on very narrow views.
    const double textWidth = std::max(1.0, width - left - 43);
    h.text = QRectF(left, h.name.bottom() + 10, textWidth, std::max(10.0, TextMetrics::height(measured, textFont(), textWidth)));
    const int n = int(post.resourceList.size());
    // The fifth picture (i = 4) lands in column 1, row 1: x = left + 105, y = text bottom + 10 +
    // 105. For five pictures pictureArea() gives 110 + 105 = 215, which is the gap of 10 plus both
    // rows down to the last picture's bottom.
    for (int i = 0; i < n; ++i)
        h.pictures.append(QRectF(left + 105 * (i % 3), h.text.bottom() + 10 + 105 * (i / 3), 100, 100));
    h.pictureArea = pictureArea(n);
    double area = h.pictureArea;
    if (!post.releasePosition.isEmpty()) {
        const double line = TextMetrics::lineHeight(positionFont());
        h.position = QRectF(left, h.text.bottom() + area + 8, std::max(0.0, width - left - 40), line);
        // Moves the time line below the position; without a position it sits 8 below the pictures
        // or the text.
        area += 8 + line;
    }
    const QString time = TimeTool::compareCurrentTime(QString::number(post.releaseTime));
    const double timeLine = TextMetrics::lineHeight(timeFont());
    h.time = QRectF(left, h.text.bottom() + area + 8, std::min(200.0, TextMetrics::width(time, timeFont())), timeLine);
    // A login uid of 0 counts as nobody, so it never matches a post whose uid is also 0. The
    // button's frame is computed either way; only this flag tells whether it applies.
    h.canDelete = loginUid != 0 && post.userUid == loginUid;
    h.deleteButton = QRectF(h.time.right() + 10, h.time.center().y() - 15, 50, 30);
    // Placed from the right edge: at 375 wide the button starts at 316 and the bar at 316 - 7 -
    // 164 = 145.
    h.more = QRectF(width - 30 - 29, h.time.center().y() - 10, 29, 20);
    h.operation = QRectF(h.more.left() - 7 - 164, h.more.center().y() - 16.5, 164, 33);
    // The header's height as designed: below the time, the text's height once more (system 15 at
    // W - 110).
    h.height = h.time.bottom() + TextMetrics::height(measured, UIFont::systemFontOfSize(15), std::max(1.0, width - 110));
    return h;
}

}  // namespace moments
