#pragma once
// A picture held in C++ (QImage) drawn into its item, stretched to the item's size: the pages
// of the image browsers and the crop screen size and place the item themselves.

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class PictureItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)

public:
    explicit PictureItem(QQuickItem* parent = nullptr);
    QImage image() const { return image_; }
    void setImage(const QImage& image);
    bool hasImage() const { return !image_.isNull(); }
    void paint(QPainter* painter) override;

signals:
    void imageChanged();

private:
    QImage image_;
};
