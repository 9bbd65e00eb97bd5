/*
 * Turns a picture, a fill colour and a bubble side into one image and paints it over the whole
 * item. Each setter stores its value and emits changed(), which the constructor ties to update(),
 * so the scene asks paint() for a new frame. paint() leaves the composing to compose(), which
 * works in device pixels and applies the mask last.
 */
#include "chat/list/MaskedImageItem.h"

#include "chat/list/ChatBubbleImageFactory.h"

#include <QPainter>
#include <QQuickWindow>
#include <cmath>

namespace chat {

MaskedImageItem::MaskedImageItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    connect(this, &MaskedImageItem::changed, this, [this] { update(); });
}

void MaskedImageItem::setImage(const QImage& image) {
    // There is no equality check, unlike in the other setters, so even the same picture repaints.
    image_ = image;
    emit changed();
}

void MaskedImageItem::setFillColor(const QColor& color) {
    if (fill_ == color) return;
    fill_ = color;
    emit changed();
}

void MaskedImageItem::setOutgoing(bool outgoing) {
    if (outgoing_ == outgoing) return;
    outgoing_ = outgoing;
    emit changed();
}

void MaskedImageItem::setMasked(bool masked) {
    if (masked_ == masked) return;
    masked_ = masked;
    emit changed();
}

void MaskedImageItem::setFillMode(FillMode mode) {
    if (fillMode_ == mode) return;
    fillMode_ = mode;
    emit changed();
}

QImage MaskedImageItem::compose(QSizeF size, qreal dpr) const {
    const QSize px(int(std::lround(size.width() * dpr)), int(std::lround(size.height() * dpr)));
    // At least one pixel, so that an item without a size still gives a valid image holding just
    // the fill.
    QImage out(px.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    out.fill(fill_);
    if (!image_.isNull() && !px.isEmpty()) {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF src = image_.size();
        QRectF target(QPointF(0, 0), QSizeF(px));
        if (fillMode_ != Stretch) {
            // A 400x200 picture on 100x100 pixels becomes 200x100 at x = -50 when cropped, and
            // 100x50 at y = 25 when fitted.
            QSizeF fitted = src.scaled(QSizeF(px), fillMode_ == PreserveAspectCrop ? Qt::KeepAspectRatioByExpanding
                                                                                    : Qt::KeepAspectRatio);
            target = QRectF(QPointF((px.width() - fitted.width()) / 2, (px.height() - fitted.height()) / 2), fitted);
        }
        p.drawImage(target, image_, QRectF(QPointF(0, 0), src));
    }
    // Set after drawing, because a painter on an image with a ratio works in scaled units instead
    // of pixels.
    out.setDevicePixelRatio(dpr);
    return masked_ ? ChatMediaViewBubbleImageMasker::applyBubbleImageMask(out, outgoing_) : out;
}

void MaskedImageItem::paint(QPainter* painter) {
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QImage img = compose(QSizeF(width(), height()), dpr);
    painter->drawImage(QRectF(0, 0, width(), height()), img);
}

}  // namespace chat
