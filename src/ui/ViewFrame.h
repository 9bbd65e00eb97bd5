#pragma once
// Shortcuts over a view's frame: its left and top (x, y), right and bottom edges (maxX, maxY),
// centre (centerX, centerY), width, height and size, each readable and writable on its own: a
// setter changes only its own value and keeps the rest of the frame (setting maxX moves the view
// so that its right edge is there, keeping its width).
//
// In C++ as static functions over a QQuickItem; in QML as the attached type Frame:
//     y: title.Frame.maxY + 10          // 10 below the title's bottom edge, following it
//     Frame.maxX: parent.width - 15     // the right edge 15 from the parent's

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

class ViewFrame : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Frame)
    QML_UNCREATABLE("attached to items: Frame.maxX")
    QML_ATTACHED(ViewFrame)
    Q_PROPERTY(double x READ x WRITE setX NOTIFY frameChanged)
    Q_PROPERTY(double y READ y WRITE setY NOTIFY frameChanged)
    Q_PROPERTY(double maxX READ maxX WRITE setMaxX NOTIFY frameChanged)
    Q_PROPERTY(double maxY READ maxY WRITE setMaxY NOTIFY frameChanged)
    Q_PROPERTY(double centerX READ centerX WRITE setCenterX NOTIFY frameChanged)
    Q_PROPERTY(double centerY READ centerY WRITE setCenterY NOTIFY frameChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY frameChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY frameChanged)
    Q_PROPERTY(QSizeF size READ size WRITE setSize NOTIFY frameChanged)

public:
    explicit ViewFrame(QQuickItem* item);
    static ViewFrame* qmlAttachedProperties(QObject* object);

    static double x(const QQuickItem* view);
    static double y(const QQuickItem* view);
    static double maxX(const QQuickItem* view);
    static double maxY(const QQuickItem* view);
    static double centerX(const QQuickItem* view);
    static double centerY(const QQuickItem* view);
    static double width(const QQuickItem* view);
    static double height(const QQuickItem* view);
    static QSizeF size(const QQuickItem* view);
    static void setX(QQuickItem* view, double v);
    static void setY(QQuickItem* view, double v);
    static void setMaxX(QQuickItem* view, double v);
    static void setMaxY(QQuickItem* view, double v);
    static void setCenterX(QQuickItem* view, double v);
    static void setCenterY(QQuickItem* view, double v);
    static void setWidth(QQuickItem* view, double v);
    static void setHeight(QQuickItem* view, double v);
    static void setSize(QQuickItem* view, QSizeF v);

    double x() const { return x(item_); }
    double y() const { return y(item_); }
    double maxX() const { return maxX(item_); }
    double maxY() const { return maxY(item_); }
    double centerX() const { return centerX(item_); }
    double centerY() const { return centerY(item_); }
    double width() const { return width(item_); }
    double height() const { return height(item_); }
    QSizeF size() const { return size(item_); }
    void setX(double v) { setX(item_, v); }
    void setY(double v) { setY(item_, v); }
    void setMaxX(double v) { setMaxX(item_, v); }
    void setMaxY(double v) { setMaxY(item_, v); }
    void setCenterX(double v) { setCenterX(item_, v); }
    void setCenterY(double v) { setCenterY(item_, v); }
    void setWidth(double v) { setWidth(item_, v); }
    void setHeight(double v) { setHeight(item_, v); }
    void setSize(QSizeF v) { setSize(item_, v); }

signals:
    void frameChanged();

private:
    QPointer<QQuickItem> item_;
};
