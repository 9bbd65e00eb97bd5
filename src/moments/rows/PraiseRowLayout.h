#pragma once
// The praise row of a post's detail (CircleFriendPraiseCell.qml): the avatars of everyone who
// praised the post, several per line behind the praise icon. Sizes in points; W is the width.

#include <QRectF>
#include <algorithm>

namespace moments {

struct PraiseRowLayout {
    // (W - 40 - 30) / 38, whole: 6 at 320, 8 at 375 and 390, 9 at 414 and 428.
    static int avatarsPerLine(double width) { return std::max(1, int((width - 40 - 30) / 38)); }
    // Avatar i: 33 x 33 at 40 + 38 x column from the left, 6 + 38 x line from the top.
    static QRectF avatarFrame(int i, double width) {
        const int p = avatarsPerLine(width);
        return QRectF(40 + 38 * (i % p), 6 + 38 * (i / p), 33, 33);
    }
    // The row's height for n praises (lines of 38 plus the margins).
    static double height(int n, double width) {
        const int p = avatarsPerLine(width);
        const int lines = n <= 0 ? 1 : (n + p - 1) / p;
        return 6 + 38 * lines + 6;
    }
};

}  // namespace moments
