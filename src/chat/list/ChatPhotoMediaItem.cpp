/*
 * Holds a picture with a hash that is worked out when the picture is set, so that hash() need not
 * read the pixels again. Both setters update image, animation source and hash together before they
 * have the view rebuilt. The bubble size comes from the message's width and height, not from the
 * image.
 */
#include "chat/list/ChatPhotoMediaItem.h"

#include <QHash>

namespace chat {

namespace {
uint hashOf(const QImage& image) {
    if (image.isNull()) return 0;
    // The width tells apart pictures with equal bytes: at 32 bits, one-coloured 100 x 50 and 50 x
    // 100 images both hold the same 20000 bytes.
    return uint(qHashBits(image.constBits(), size_t(image.sizeInBytes())) ^ qHash(image.width()));
}
}  // namespace

ChatPhotoMediaItem::ChatPhotoMediaItem(const QImage& image, QObject* parent)
    : ChatMediaItem(true, parent), image_(image), imageHash_(hashOf(image)) {}

void ChatPhotoMediaItem::setImage(const QImage& image) {
    image_ = image;
    // A source left from an earlier GIF would keep animated() true.
    animationSource_ = QUrl();
    imageHash_ = hashOf(image);
    invalidateView();
}

void ChatPhotoMediaItem::setAnimatedImage(const QImage& firstFrame, const QUrl& source) {
    image_ = firstFrame;
    animationSource_ = source;
    // The source is mixed in so that two animations sharing a first frame still differ.
    imageHash_ = hashOf(firstFrame) ^ qHash(source.toString());
    invalidateView();
}

QSizeF ChatPhotoMediaItem::pictureSize(QSizeF size) {
    // Fractions are cut first. 300 x 600 then gives 100 x 200, 600 x 300 gives 145 x 72.5, and 0 x
    // 0 gets the square without a division.
    const double w = double(qint64(size.width())), h = double(qint64(size.height()));
    if (h > w) return QSizeF(w * 200 / h, 200);
    if (w > h) return QSizeF(145, h * 145 / w);
    return QSizeF(145, 145);
}

QUrl ChatPhotoMediaItem::mediaViewComponent() const {
    if (image_.isNull() && !animated()) return {};
    return QUrl(QStringLiteral("qrc:/qt/qml/IMClient/Chat/PhotoBubble.qml"));
}

uint ChatPhotoMediaItem::hash() const { return ChatMediaItem::hash() ^ imageHash_; }

QString ChatPhotoMediaItem::description() const {
    const QString image = image_.isNull() ? QStringLiteral("(null)")
                                          : QStringLiteral("<QImage %1x%2>").arg(image_.width()).arg(image_.height());
    return QStringLiteral("<ChatPhotoMediaItem: image=%1, appliesMediaViewMaskAsOutgoing=%2>")
        .arg(image, yesNo(appliesMediaViewMaskAsOutgoing()));
}

QVariantMap ChatPhotoMediaItem::encode() const {
    QVariantMap map = ChatMediaItem::encode();
    map.insert(QStringLiteral("image"), image_);
    return map;
}

std::unique_ptr<ChatMediaItem> ChatPhotoMediaItem::copy() const {
    auto item = std::make_unique<ChatPhotoMediaItem>(image_);
    if (animated()) item->setAnimatedImage(image_, animationSource_);
    // The constructor starts with the flag true, so the real value is set afterwards.
    item->setAppliesMediaViewMaskAsOutgoing(appliesMediaViewMaskAsOutgoing());
    return item;
}

}  // namespace chat
