/*
 * Computes the grid from a few settings and keeps the picture order during a drag. The slots come
 * from side() and the row count on every call, so a new width takes effect at once and nothing has
 * to be laid out again. A drag runs beginDrag(), dragTo() for each finger position, then
 * endDrag(); the list is already reordered along the way, and endDrag() only reports the net move.
 */
#include "moments/publish/ImageDragLayout.h"

#include <algorithm>
#include <cmath>

namespace moments {

int ImageDragLayout::countInRow() const { return std::max(1, static_cast<int>(countInRow_)); }

double ImageDragLayout::side() const {
    const int n = countInRow();
    // Width 375 with margin 20, gap 15 and four tiles gives (375 - 40 - 45) / 4 = 72.5. A width
    // too small for margins and gaps gives 0, not a negative side.
    return std::max(0.0, (width_ - 2 * margin_ - (n - 1) * gap_) / n);
}

QRectF ImageDragLayout::slot(int i) const {
    const int n = countInRow();
    const double s = side();
    return {margin_ + (i % n) * (s + gap_), margin_ + (i / n) * (s + gap_), s, s};
}

double ImageDragLayout::heightThatFit() const {
    const int last = tileCount() - 1;
    return last < 0 ? margin_ : slot(last).bottom() + margin_;
}

bool ImageDragLayout::add(int key) {
    if (pictureCount() >= maxCount()) return false;
    pictures_.append(key);
    return true;
}

bool ImageDragLayout::removeAt(int index) {
    if (index < 0 || index >= pictureCount()) return false;
    // The drag's indices would not match the list after the removal, so the drag ends first.
    if (dragging()) endDrag();
    pictures_.removeAt(index);
    return true;
}

int ImageDragLayout::tileAt(QPointF point) const {
    for (int i = 0; i < tileCount(); ++i)
        if (slot(i).contains(point)) return i;
    return -1;
}

bool ImageDragLayout::pointInDeleteBadge(int index, QPointF point) const {
    if (index < 0 || index >= pictureCount()) return false;
    const QRectF tile = slot(index);
    return QRectF(tile.topLeft(), QSizeF(kDeleteBadge, kDeleteBadge)).contains(point);
}

int ImageDragLayout::targetFor(QPointF centre) const {
    const double s = side();
    const double first = margin_ + s + gap_;
    const double step = s + gap_;
    // A column starts at its slot's left edge. With side 72.5, first is 107.5 and step 87.5, so x
    // = 200 gives column 2. On the top row x = 400 gives 4, the first place of the second row when
    // four fit.
    auto along = [&](double v) { return v <= first || step <= 0 ? 0 : 1 + static_cast<int>(std::floor((v - first) / step)); };
    const long long target = static_cast<long long>(along(centre.y())) * countInRow() + along(centre.x());
    return static_cast<int>(std::clamp<long long>(target, 0, std::max(0, pictureCount() - 1)));
}

bool ImageDragLayout::beginDrag(int index, QPointF finger) {
    if (dragging() || index < 0 || index >= pictureCount() || pointInDeleteBadge(index, finger)) return false;
    dragIndex_ = originIndex_ = index;
    startFinger_ = finger;
    originCentre_ = centre_ = slot(index).center();
    return true;
}

void ImageDragLayout::dragTo(QPointF finger) {
    if (!dragging()) return;
    // Measured from the start of the drag, so the tile keeps its offset to the finger however
    // often the list is reordered.
    centre_ = originCentre_ + (finger - startFinger_);
    const int target = targetFor(centre_);
    if (target != dragIndex_) {
        pictures_.move(dragIndex_, target);
        // The picture now sits at target, and the next move must start from there.
        dragIndex_ = target;
    }
}

std::optional<std::pair<int, int>> ImageDragLayout::endDrag() {
    if (!dragging()) return std::nullopt;
    const std::pair<int, int> move{originIndex_, dragIndex_};
    dragIndex_ = originIndex_ = -1;
    if (move.first == move.second) return std::nullopt;
    return move;
}

QRectF ImageDragLayout::dragFrame() const {
    const double s = side() + 2 * kLift;
    return {centre_.x() - s / 2, centre_.y() - s / 2, s, s};
}

}  // namespace moments
