/*
 * Keeps a QImage and paints it stretched over the item, repainting when another image is set.
 */
#include "media/browser/PictureItem.h"

#include <QPainter>

PictureItem::PictureItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void PictureItem::setImage(const QImage& image) {
    // Compares identity, not pixels: copies that share their data count as the same image.
    if (image.cacheKey() == image_.cacheKey()) return;
    image_ = image;
    emit imageChanged();
    update();
}

void PictureItem::paint(QPainter* painter) {
    if (image_.isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), height()), image_);
}
