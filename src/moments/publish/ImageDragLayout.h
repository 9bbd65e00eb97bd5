#pragma once
// The picture grid of the publish screen as a plain model: square tiles in rows, the add tile
// after the pictures while there is room, the slot of every tile, and the drag that moves a
// picture (the tiles between shift by one place). The QML grid only draws what this says and
// hands it the finger's positions.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <utility>

namespace moments {

class ImageDragLayout {
public:
    static constexpr double kDeleteBadge = 25;  // the delete badge at a tile's top-left corner
    static constexpr double kLift = 5;          // how far a lifted tile grows on every side

    // Tiles per row (used cut to a whole number), outer margin, gap, most pictures.
    void setCountInRow(double count) { countInRow_ = count; }
    void setMargin(double margin) { margin_ = margin; }
    void setGap(double gap) { gap_ = gap; }
    void setMaxCount(double count) { maxCount_ = count; }
    void setWidth(double width) { width_ = width; }
    int countInRow() const;
    int maxCount() const { return static_cast<int>(maxCount_); }
    double width() const { return width_; }

    // The tile side from the current width.
    double side() const;
    // The square slot of the tile at position i.
    QRectF slot(int i) const;
    // The bottom edge of the last tile plus the margin.
    double heightThatFit() const;

    // The pictures (caller's keys) in grid order; the add tile follows them while shown.
    const QList<int>& pictures() const { return pictures_; }
    int pictureCount() const { return static_cast<int>(pictures_.size()); }
    bool addTileShown() const { return pictureCount() < maxCount(); }
    int tileCount() const { return pictureCount() + (addTileShown() ? 1 : 0); }

    // Appends a picture; false (nothing changes) when the grid is full.
    bool add(int key);
    // Removes the picture at the index; false for no picture there.
    bool removeAt(int index);

    // The tile under the point (the add tile is pictureCount()), or -1.
    int tileAt(QPointF point) const;
    bool pointInDeleteBadge(int index, QPointF point) const;

    // The position a dragged tile centred at the point goes to: columns are not limited to the
    // row, and a picture always stays before the add tile.
    int targetFor(QPointF centre) const;

    // A drag of the picture at the index from the finger position; refused for the add tile and
    // for a press on a delete badge.
    bool beginDrag(int index, QPointF finger);
    // The finger moved: the dragged picture takes its target place at once.
    void dragTo(QPointF finger);
    // The finger lifted (or the hold was cancelled): the move to report, none when the picture
    // is back where it started.
    std::optional<std::pair<int, int>> endDrag();
    bool dragging() const { return dragIndex_ >= 0; }
    int dragIndex() const { return dragIndex_; }
    // Where the lifted tile is drawn: grown by kLift, centred where the finger took it.
    QRectF dragFrame() const;

private:
    double countInRow_ = 4;
    double margin_ = 20;
    double gap_ = 15;
    double maxCount_ = 16;
    double width_ = 0;
    QList<int> pictures_;

    int dragIndex_ = -1;
    int originIndex_ = -1;
    QPointF startFinger_;
    QPointF originCentre_;
    QPointF centre_;
};

}  // namespace moments
