/*
 * Offers QML the edges, centres and size of an item as values to read and set, with one change
 * signal for the whole frame. Positions are in the coordinates of the item's parent. The getters
 * answer zero or an empty size for a null item, and the setters ignore it.
 */
#include "ui/ViewFrame.h"

#include <QQuickItem>

ViewFrame::ViewFrame(QQuickItem* item) : QObject(item), item_(item) {
    if (!item) return;
    // Four signals feed one, so a change of both x and width announces the frame twice.
    for (auto changed : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged, &QQuickItem::heightChanged})
        connect(item, changed, this, &ViewFrame::frameChanged);
}

ViewFrame* ViewFrame::qmlAttachedProperties(QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    auto* frame = new ViewFrame(item);
    // An item already became the parent in the constructor; any other object is made the parent
    // here, so that the frame is deleted with it.
    if (!item) frame->setParent(object);
    return frame;
}

double ViewFrame::x(const QQuickItem* v) { return v ? v->x() : 0; }
double ViewFrame::y(const QQuickItem* v) { return v ? v->y() : 0; }
double ViewFrame::maxX(const QQuickItem* v) { return v ? v->x() + v->width() : 0; }
double ViewFrame::maxY(const QQuickItem* v) { return v ? v->y() + v->height() : 0; }
// An item at x 10 with width 100 has its centre at 60.
double ViewFrame::centerX(const QQuickItem* v) { return v ? v->x() + v->width() / 2 : 0; }
double ViewFrame::centerY(const QQuickItem* v) { return v ? v->y() + v->height() / 2 : 0; }
double ViewFrame::width(const QQuickItem* v) { return v ? v->width() : 0; }
double ViewFrame::height(const QQuickItem* v) { return v ? v->height() : 0; }
QSizeF ViewFrame::size(const QQuickItem* v) { return v ? v->size() : QSizeF(); }

void ViewFrame::setX(QQuickItem* v, double value) {
    if (v) v->setX(value);
}
void ViewFrame::setY(QQuickItem* v, double value) {
    if (v) v->setY(value);
}
void ViewFrame::setMaxX(QQuickItem* v, double value) {
    // Moves the item and keeps its width: with width 40, a value of 100 gives x 60. Set the width
    // first, as a later change leaves x alone and shifts this edge.
    if (v) v->setX(value - v->width());
}
void ViewFrame::setMaxY(QQuickItem* v, double value) {
    if (v) v->setY(value - v->height());
}
void ViewFrame::setCenterX(QQuickItem* v, double value) {
    if (v) v->setX(value - v->width() / 2);
}
void ViewFrame::setCenterY(QQuickItem* v, double value) {
    if (v) v->setY(value - v->height() / 2);
}
void ViewFrame::setWidth(QQuickItem* v, double value) {
    if (v) v->setWidth(value);
}
void ViewFrame::setHeight(QQuickItem* v, double value) {
    if (v) v->setHeight(value);
}
void ViewFrame::setSize(QQuickItem* v, QSizeF value) {
    if (v) v->setSize(value);
}
