/*
 * Computes the geometry of a quarter disc centred on the bottom-right corner of a square whose
 * side is a third of the screen's width. The side is fixed at construction; the frame and the
 * scale change through setters that stay silent when the value is the same.
 */
#include "shell/tabs/WebFloatView.h"

#include <QLineF>

WebFloatView::WebFloatView(QSizeF screen, QObject* parent)
    : QObject(parent), side_(screen.width() / 3.0), frame_(restingFrame(screen)) {}

QRectF WebFloatView::restingFrame(QSizeF screen) {
    const double s = screen.width() / 3.0;
    return QRectF(2.0 * screen.width() / 3.0, screen.height() - s, s, s);
}

bool WebFloatView::pointInCircleRect(QPointF p, const QRectF& rect) {
    // The height is both the radius and the offset to the centre: for the rect (200, 400, 100,
    // 100) the centre is (300, 500), and (240, 420) lies exactly 100 away, which still counts.
    const double h = rect.height();
    return QLineF(p, QPointF(rect.x() + h, rect.y() + h)).length() <= h;
}

void WebFloatView::setFrame(const QRectF& frame) {
    if (frame == frame_) return;
    frame_ = frame;
    emit frameChanged();
}

void WebFloatView::setScale(double scale) {
    if (scale == scale_) return;
    scale_ = scale;
    emit scaleChanged();
}

QRectF WebFloatView::imageFrame() const { return QRectF((side_ - 30.0) / 2.0 + 10.0, (side_ - 20.0) / 2.0, 30.0, 20.0); }

QRectF WebFloatView::labelFrame() const {
    const QRectF image = imageFrame();
    QRectF label(0, image.bottom(), side_, 30.0);
    label.moveCenter(QPointF(image.center().x(), label.center().y()));
    return label;
}

bool WebFloatView::drawsPoint(QPointF local) const {
    if (local.x() < 0 || local.y() < 0 || local.x() > side_ || local.y() > side_) return false;
    return QLineF(local, QPointF(side_, side_)).length() <= side_;
}
