/*
 * Pure arithmetic that turns a screen width, a picture count or an index into positions and sizes
 * for the picture grids, the store's sections and the management rows. Larger results build on
 * smaller ones: a grid's height is its row count times its row height. Nothing is stored, so calls
 * may come in any order.
 */
#include "chatextras/stickers/StickerGrid.h"

#include <cmath>

namespace chatextras::stickergrid {

// Rounds up in integers: 4 pictures give 7 / 4 = 1 row, 5 give 8 / 4 = 2.
int rowCount(int count) { return count <= 0 ? 0 : (count + kPerRow - 1) / kPerRow; }

int isint(int count) { return count % kPerRow == 0 ? 1 : 0; }

int picturesInRow(int row, int count) {
    if (row < 0 || row >= rowCount(count)) return 0;
    // With 6 pictures row 0 is full and row 1 holds 6 % 4 = 2.
    if (row < rowCount(count) - 1 || isint(count)) return kPerRow;
    return count % kPerRow;
}

double iconWidth(double screenWidth) { return (screenWidth - 2 * kMargin - 3 * kBlank) / kPerRow; }

double rowHeight(double iconWidth) { return iconWidth + kBlank; }

QPointF pictureOrigin(int index, double iconWidth) {
    const int row = index / kPerRow;
    const int column = index % kPerRow;
    return {kMargin + column * (iconWidth + kBlank), row * rowHeight(iconWidth) + 2};
}

double gridHeight(int count, double iconWidth) { return rowCount(count) * rowHeight(iconWidth); }

double tileSide(double iconWidth) { return std::floor(iconWidth); }

double containerWidth(double screenWidth) { return screenWidth - 2 * kMargin; }

double tilePitch(double containerWidth, double tileSide) {
    // At a screen width of 375 the container is 335 and the side 76, so the pitch is 31 / 3 + 76,
    // about 86.33, and the fourth tile ends exactly at the container's right edge.
    return (containerWidth - kPerRow * tileSide) / (kPerRow - 1) + tileSide;
}

QPointF tileOrigin(int index, double pitch) { return {pitch * (index % kPerRow), pitch * (index / kPerRow)}; }

double seeMoreY(int sets, double iconWidth) {
    if (sets <= 0) return 20;
    if (sets <= kPerRow) return iconWidth + 5;
    return 2 * iconWidth + 10;
}

double seeMoreX(double screenWidth) { return screenWidth - 170; }

double newContainerHeight(double iconWidth) { return 2 * iconWidth + 50; }
double hotLabelY(double iconWidth) { return 2 * iconWidth + 155; }
double hotContainerY(double iconWidth) { return 2 * iconWidth + 185; }
double hotContainerHeight(double iconWidth) { return 2 * iconWidth + 55; }

double manaRowHeight(int pictures) {
    if (pictures <= 0) return 120;
    // 5 pictures give 95 + 125 = 220, and 8 give 190 + 30 = 220 as well.
    return 95.0 * (pictures / kPerRow) + (pictures % kPerRow == 0 ? 30 : 125);
}

double manaLineY(int pictures) { return pictures <= 0 ? 29 : manaRowHeight(pictures) - 1; }

QPointF manaPictureOrigin(int index) {
    const double g = (kManaContainerWidth - 240) / 3;
    return {(g + 60) * (index % kPerRow), (g + 90) * (index / kPerRow)};
}

}  // namespace chatextras::stickergrid
