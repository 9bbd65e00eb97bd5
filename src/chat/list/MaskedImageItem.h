#pragma once
// Paints a picture (or a plain colour) in the shape of a chat bubble: the content is drawn over
// the item, then cut by the bubble mask of ChatMediaViewBubbleImageMasker at the item's size.

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace chat {

class MaskedImageItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY changed)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY changed)
    Q_PROPERTY(bool outgoing READ outgoing WRITE setOutgoing NOTIFY changed)
    Q_PROPERTY(bool masked READ masked WRITE setMasked NOTIFY changed)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY changed)

public:
    enum FillMode { Stretch, PreserveAspectCrop, PreserveAspectFit };
    Q_ENUM(FillMode)

    explicit MaskedImageItem(QQuickItem* parent = nullptr);

    QImage image() const { return image_; }
    void setImage(const QImage& image);
    QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& color);
    bool outgoing() const { return outgoing_; }
    void setOutgoing(bool outgoing);
    bool masked() const { return masked_; }
    void setMasked(bool masked);
    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode mode);

    void paint(QPainter* painter) override;
    // What paint() draws, at a size and device pixel ratio (tests read pixels of it).
    QImage compose(QSizeF size, qreal dpr) const;

signals:
    void changed();

private:
    QImage image_;
    QColor fill_ = Qt::transparent;
    bool outgoing_ = true;
    bool masked_ = true;
    FillMode fillMode_ = PreserveAspectCrop;
};

}  // namespace chat
