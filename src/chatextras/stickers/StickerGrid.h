#pragma once
// The sticker screens' geometry, in points, from the width of the screen's view (W):
//
//   grids (favourites, set lists, a set's stickers): four pictures a row of side
//     iconWidth = (W − 40 − 30) ÷ 4, margins of 20 and gaps of 10; ⌈n ÷ 4⌉ rows of iconWidth + 10,
//     picture k of a row at (20 + k × (iconWidth + 10), 2)
//   the store's sections: tiles of side s = ⌊iconWidth⌋ in a container W − 40 wide, tile j at
//     (d × (j mod 4), d × (j div 4)) with the pitch d = (container − 4s) ÷ 3 + s, and the
//     "查看更多" button at y 20 (no set), iconWidth + 5 (1 to 4 sets), 2 × iconWidth + 10 (more)
//   the management screen: a group of c pictures is a row of 120 (c = 0), 95 × (c div 4) + 30
//     (c a multiple of four) or 95 × (c div 4) + 125 high; picture i at
//     ((g + 60) × (i mod 4), (g + 90) × (i div 4)) in a container 280 wide, g = (280 − 240) ÷ 3
//
// The views lay out from these numbers; they hold none of their own.

#include <QPointF>

namespace chatextras::stickergrid {

inline constexpr int kPerRow = 4;
inline constexpr double kBlank = 10;
inline constexpr double kMargin = 20;

// ---- grids ----
int rowCount(int count);
// 1 when every row is full (no picture at all included), else 0.
int isint(int count);
// Pictures in the row (the last row holds count mod 4 when it is not full).
int picturesInRow(int row, int count);
double iconWidth(double screenWidth);
double rowHeight(double iconWidth);
// Picture `index` of the whole grid, from the grid's top left.
QPointF pictureOrigin(int index, double iconWidth);
double gridHeight(int count, double iconWidth);

// ---- the store's sections ----
double tileSide(double iconWidth);
double containerWidth(double screenWidth);
double tilePitch(double containerWidth, double tileSide);
QPointF tileOrigin(int index, double pitch);
double seeMoreY(int sets, double iconWidth);
double seeMoreX(double screenWidth);
// The sections' labels and containers, from the top of the sets tab.
inline constexpr double kNewLabelY = 65;
inline constexpr double kNewContainerY = 95;
double newContainerHeight(double iconWidth);
double hotLabelY(double iconWidth);
double hotContainerY(double iconWidth);
double hotContainerHeight(double iconWidth);

// ---- the management screen ----
inline constexpr double kManaContainerWidth = 280;
double manaRowHeight(int pictures);
// The row's bottom line.
double manaLineY(int pictures);
QPointF manaPictureOrigin(int index);

}  // namespace chatextras::stickergrid
