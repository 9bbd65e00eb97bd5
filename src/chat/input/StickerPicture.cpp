/*
 * Shows one sticker at a time: setSource() blanks the item, then fetches a web address
 * asynchronously or a packaged picture at once, and both end in show(), which stores the image
 * that paint() draws. A counter raised on each change of source ties a late answer to its request.
 */
#include "chat/input/StickerPicture.h"

#include "chat/stickers/StickerSets.h"
#include "shell/navigation/ScreenContext.h"

#include <QPainter>
#include <QPointer>

namespace chat {

namespace {
StickerPicture::Loader& loader() {
    static StickerPicture::Loader l;
    return l;
}
}  // namespace

StickerPicture::StickerPicture(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void StickerPicture::setLoader(Loader l) { loader() = std::move(l); }

void StickerPicture::setSource(const QString& source) {
    // Setting the same address again does nothing, so it does not retry a failed load.
    if (source == source_) return;
    source_ = source;
    emit sourceChanged();
    const quint64 generation = ++generation_;
    show(QImage());
    if (source.startsWith(QStringLiteral("http://")) || source.startsWith(QStringLiteral("https://"))) {
        QPointer<StickerPicture> self(this);
        auto done = [self, generation](const QImage& image) {
            // The item may be gone or have a newer source when the answer comes; either way it is
            // dropped.
            if (self && self->generation_ == generation) self->show(image);
        };
        if (loader())
            loader()(source, done);
        else
            ScreenContext::loadCachedImage(source, done);
    } else if (!source.isEmpty()) {
        show(StickerDataManager::packageImage(source));
    }
}

void StickerPicture::show(const QImage& image) {
    const bool wasLoaded = loaded();
    image_ = image;
    if (wasLoaded != loaded()) emit loadedChanged();
    update();
}

void StickerPicture::paint(QPainter* painter) {
    if (image_.isNull()) return;
    // A 200 × 100 picture in an 80 × 80 item becomes 80 × 40, drawn 20 down.
    QSizeF size = image_.size();
    size.scale(width(), height(), Qt::KeepAspectRatio);
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image_);
}

}  // namespace chat
