/*
 * Lets the user move and zoom a picture behind a fixed square and cuts out what the square covers.
 * crop_ and shown_ hold the square and the whole picture in view points; gestures change shown_
 * alone, and clamp() then restores the rule that the picture covers the square. Only
 * croppedImage() converts to image pixels.
 */
#include "media/picker/CropViewController.h"

#include "foundation/MLXLanguageManager.h"

#include <QtMath>
#include <algorithm>

CropViewController::CropViewController(QImage image, std::function<void(const QImage&)> done)
    : BaseViewController(QStringLiteral("CropView"), QStringLiteral("Media")),
      image_(std::move(image)),
      done_(std::move(done)) {
    setTitle(mlxTr(QStringLiteral("裁剪")));
    navigationItem()->setBarHidden(true);
    setViewSize(view_.width(), view_.height());
}

// Leaves 30 points at each side: a view of 375 by 667 gives a square of 315 at (30, 176).
QRectF CropViewController::cropBox(QSizeF view) {
    const double side = std::floor(view.width() - 60);
    const double y = std::floor((view.height() - side) / 2);
    return QRectF(30, y, side, side);
}

void CropViewController::setViewSize(double width, double height) {
    // At a width of 60 or less the square would have no side left, so the previous layout stays.
    if (width <= 60 || height <= 0) return;
    view_ = QSizeF(width, height);
    crop_ = cropBox(view_);
    // The picture starts covering the box, centred on it.
    if (!image_.isNull()) {
        // The larger ratio makes the shorter side fit: 4000 by 3000 pixels on a square of 315
        // scale by 0.105 to 420 by 315. A new view size therefore also resets moves and zooms.
        const double scale = std::max(crop_.width() / image_.width(), crop_.height() / image_.height());
        const QSizeF size(image_.width() * scale, image_.height() * scale);
        shown_ = QRectF(crop_.center().x() - size.width() / 2, crop_.center().y() - size.height() / 2, size.width(),
                        size.height());
    } else {
        shown_ = crop_;
    }
    emit layoutChanged();
}

// Size comes before position: once the picture is at least as large as the square, aligning one
// edge cannot uncover the opposite one. A picture shrunk to 210 by 157.5 on a square of 315 grows
// by 2, about its own centre.
void CropViewController::clamp() {
    if (shown_.width() < crop_.width() || shown_.height() < crop_.height()) {
        const double grow = std::max(crop_.width() / shown_.width(), crop_.height() / shown_.height());
        const QPointF c = shown_.center();
        shown_.setSize(shown_.size() * grow);
        shown_.moveCenter(c);
    }
    if (shown_.left() > crop_.left()) shown_.moveLeft(crop_.left());
    if (shown_.top() > crop_.top()) shown_.moveTop(crop_.top());
    if (shown_.right() < crop_.right()) shown_.moveRight(crop_.right());
    if (shown_.bottom() < crop_.bottom()) shown_.moveBottom(crop_.bottom());
}

void CropViewController::moveImage(double dx, double dy) {
    shown_.translate(dx, dy);
    clamp();
    emit layoutChanged();
}

void CropViewController::zoomImage(double factor, double x, double y) {
    if (factor <= 0) return;
    factor = std::clamp(factor, 0.2, 5.0);
    const QPointF at(x, y);
    // Scaling the corner's distance from (x, y) keeps the picture point under the fingers in
    // place, until clamp() has to shift it.
    const QPointF topLeft = at + (shown_.topLeft() - at) * factor;
    shown_ = QRectF(topLeft, shown_.size() * factor);
    clamp();
    emit layoutChanged();
}

QImage CropViewController::croppedImage() const {
    if (image_.isNull() || shown_.isEmpty()) return {};
    // One ratio serves both axes because the picture is scaled evenly. With 4000 pixels shown 420
    // points wide from x = -22.5, the square at 30 starts at pixel 500 and spans 3000.
    const double perPoint = image_.width() / shown_.width();
    QRectF source((crop_.left() - shown_.left()) * perPoint, (crop_.top() - shown_.top()) * perPoint,
                  crop_.width() * perPoint, crop_.height() * perPoint);
    const QRect pixels(qRound(source.x()), qRound(source.y()), qRound(source.width()), qRound(source.height()));
    // Rounding can reach past the picture's edge, and QImage::copy would fill such pixels in as
    // blank.
    return image_.copy(pixels.intersected(image_.rect()));
}

void CropViewController::confirm() {
    auto done = std::exchange(done_, nullptr);
    const QImage cropped = croppedImage();
    dismissViewControllerAnimated(true);
    if (done) done(cropped);
}

void CropViewController::cancel() {
    done_ = nullptr;
    dismissViewControllerAnimated(true);
}
