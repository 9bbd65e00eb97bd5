#pragma once
// The picture item: a still picture, or an animated GIF (its first frame plus the file the bubble
// animates). Measured by the picture rule; not masked (a still picture fills and is cropped to the
// bubble, an animated one is shown whole).

#include "chat/list/ChatMediaItem.h"

#include <QImage>
#include <QUrl>

namespace chat {

class ChatPhotoMediaItem : public ChatMediaItem {
    Q_OBJECT
    Q_PROPERTY(QImage image READ image NOTIFY changed)
    Q_PROPERTY(bool animated READ animated NOTIFY changed)
    Q_PROPERTY(QUrl animationSource READ animationSource NOTIFY changed)

public:
    explicit ChatPhotoMediaItem(const QImage& image = QImage(), QObject* parent = nullptr);

    QImage image() const { return image_; }
    // A new picture: the next view is built afresh and the hash changes with it.
    void setImage(const QImage& image);
    // An animated picture: its first frame and the local file or resource that animates.
    void setAnimatedImage(const QImage& firstFrame, const QUrl& source);
    bool animated() const { return animationSource_.isValid(); }
    QUrl animationSource() const { return animationSource_; }

    // Width w and height h: h > w gives (w x 200 / h) x 200, w > h gives 145 x (h x 145 / w), else 145 x 145.
    static QSizeF pictureSize(QSizeF size);

    QUrl mediaViewComponent() const override;
    QSizeF handleSize(QSizeF messageSize) const override { return pictureSize(messageSize); }
    uint hash() const override;
    QString description() const override;
    QVariantMap encode() const override;
    std::unique_ptr<ChatMediaItem> copy() const override;

private:
    QImage image_;
    QUrl animationSource_;
    uint imageHash_ = 0;
};

}  // namespace chat
