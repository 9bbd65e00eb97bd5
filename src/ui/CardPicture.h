#pragma once
// A picture held in C++ (QImage) drawn whole and centred in its item (aspect kept): the picture of
// the confirmation cards (PictureSendCard.qml). Nothing is drawn without a picture.

#include <QImage>
#include <QVariant>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class CardPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // A QImage; anything else (null, undefined) clears it.
    Q_PROPERTY(QVariant image READ imageValue WRITE setImageValue NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)

public:
    explicit CardPicture(QQuickItem* parent = nullptr);
    QImage image() const { return image_; }
    void setImage(const QImage& image);
    QVariant imageValue() const { return QVariant::fromValue(image_); }
    void setImageValue(const QVariant& value);
    bool hasImage() const { return !image_.isNull(); }
    void paint(QPainter* painter) override;
    // Where a picture of `picture` size lies in `box`: as large as fits, centred.
    static QRectF fittedRect(const QSizeF& picture, const QRectF& box);

signals:
    void imageChanged();

private:
    QImage image_;
};
