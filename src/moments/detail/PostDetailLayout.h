#pragma once
// The post detail's arithmetic, from the post alone: where the header's parts go (avatar, name,
// text, pictures in rows of three, position, time, delete and more buttons, the praise-and-comment
// bar), the header's height, the praise row's and a comment row's height. Sizes in points; W is
// the screen's width. Texts are measured with the fonts the view draws with.

#include "shell/services/StickerCatalog.h"
#include "storage/PostPresentationEntity.h"

#include <QFont>
#include <QList>
#include <QRectF>

namespace moments {

struct PostDetailHeader {
    QRectF avatar;
    QRectF name;
    QRectF text;
    QList<QRectF> pictures;
    double pictureArea = 0;  // 110 + 105 x ((n - 1) / 3), 0 without pictures
    QRectF position;         // empty without a position
    QRectF time;
    bool canDelete = false;
    QRectF deleteButton;
    QRectF more;
    QRectF operation;  // the bar, at its unfolded width of 164
    double height = 0;
};

class PostDetailLayout {
public:
    static PostDetailHeader header(const PostPresentationEntity& post, qint64 loginUid, double width,
                                   const StickerCatalog* stickers);
    static double pictureArea(int pictures) { return pictures <= 0 ? 0 : 110 + 105 * ((pictures - 1) / 3); }
    // 38 x 38 x n / (W - 70) - 5 + 13 + 33: the lines enter as a fraction.
    static double praiseRowHeight(int praises, double width) { return 38.0 * 38.0 * praises / (width - 70) - 5 + 13 + 33; }
    // One line of the comment text (font 14) plus 40.
    static double commentRowHeight();

    static QFont nameFont();      // 15
    static QFont textFont();      // "Helvetica" 15
    static QFont positionFont();  // 14
    static QFont timeFont();      // 13
};

}  // namespace moments
