#pragma once
// The quarter-disc target marked "悬浮" that slides into the bottom-right corner of the screen
// while the user swipes back on a group web-menu page; lifting the finger inside it switches the
// floating web ball on. This object holds the geometry (in window coordinates); WebFloatView.qml
// draws it.

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class WebFloatView : public QObject {
    Q_OBJECT
    // The view of the same name is WebFloatView.qml.
    QML_NAMED_ELEMENT(WebFloatGeometry)
    QML_UNCREATABLE("made by the web view")
    Q_PROPERTY(QRectF frame READ frame NOTIFY frameChanged)
    Q_PROPERTY(double scale READ scale NOTIFY scaleChanged)
    Q_PROPERTY(QRectF imageFrame READ imageFrame CONSTANT)
    Q_PROPERTY(QRectF labelFrame READ labelFrame CONSTANT)

public:
    // Laid out for a screen of that size: the square of side W / 3 in the bottom-right corner.
    explicit WebFloatView(QSizeF screen, QObject* parent = nullptr);

    static QRectF restingFrame(QSizeF screen);
    // True when p lies in the quarter circle of the rect: within the rect's height of its
    // bottom-right corner.
    static bool pointInCircleRect(QPointF p, const QRectF& rect);

    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame);
    void setOrigin(QPointF origin) { setFrame(QRectF(origin, frame_.size())); }
    // The layer's scale in both directions (1 at rest, 1.1 while the finger is inside).
    double scale() const { return scale_; }
    void setScale(double scale);

    // In the view's own coordinates.
    QRectF imageFrame() const;
    QRectF labelFrame() const;
    // True for the points of the view that are drawn: the upper-left quarter disc of the square.
    bool drawsPoint(QPointF local) const;

signals:
    void frameChanged();
    void scaleChanged();

private:
    double side_ = 0;
    QRectF frame_;
    double scale_ = 1.0;
};
