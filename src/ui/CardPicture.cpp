/*
 * Keeps one picture and repaints when it changes; painting scales it to fit and centres it.
 */
#include "CardPicture.h"

#include <QPainter>

CardPicture::CardPicture(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void CardPicture::setImage(const QImage& image) {
    // The cache key identifies the pixel data, so setting an unmodified copy of the current image,
    // or clearing twice, emits nothing.
    if (image.cacheKey() == image_.cacheKey()) return;
    image_ = image;
    emit imageChanged();
    update();
}

void CardPicture::setImageValue(const QVariant& value) {
    setImage(value.metaType() == QMetaType::fromType<QImage>() ? value.value<QImage>() : QImage());
}

QRectF CardPicture::fittedRect(const QSizeF& picture, const QRectF& box) {
    if (picture.isEmpty() || box.isEmpty()) return {};
    // A 200x100 picture in a 100x100 box becomes 100x50 and starts at y = 25.
    const QSizeF size = picture.scaled(box.size(), Qt::KeepAspectRatio);
    return {box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2, size.width(),
            size.height()};
}

void CardPicture::paint(QPainter* painter) {
    if (image_.isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(fittedRect(image_.deviceIndependentSize(), QRectF(0, 0, width(), height())), image_);
}
