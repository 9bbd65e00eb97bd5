/*
 * Lays a child item over a view and turns a left press and release inside it into a call of a
 * named method on a target. The name is checked before anything is created, and the child then
 * follows the view's size through its change signals.
 */
#include "ui/FingerClick.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QQmlEngine>

FingerTapArea::FingerTapArea(QQuickItem* view, QObject* target, QByteArray action)
    : QQuickItem(view), target_(target), action_(std::move(action)) {
    setObjectName(view->objectName().isEmpty() ? QStringLiteral("fingerTap") : view->objectName() + QStringLiteral("Tap"));
    setAcceptedMouseButtons(Qt::LeftButton);
    setSize(view->size());
    connect(view, &QQuickItem::widthChanged, this, [this, view] { setWidth(view->width()); });
    connect(view, &QQuickItem::heightChanged, this, [this, view] { setHeight(view->height()); });
}

void FingerTapArea::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    event->accept();
}

void FingerTapArea::mouseReleaseEvent(QMouseEvent* event) {
    // A finger that slides off the area before lifting makes no tap.
    const bool inside = pressed_ && contains(event->position());
    pressed_ = false;
    event->accept();
    // The pointer becomes null when the target is destroyed; later taps then do nothing and emit
    // no signal.
    if (!inside || !target_) return;
    QMetaObject::invokeMethod(target_, action_.constData(), Qt::DirectConnection);
    emit tapped();
}

void FingerTapArea::mouseUngrabEvent() { pressed_ = false; }

FingerTapArea* BasicToolViews::addFingerClick(QQuickItem* view, const char* action, QObject* target) {
    if (!view || !action || !*action || !target) return nullptr;
    // The lookup needs a full signature, "fingerTapped()" for "fingerTapped", while invokeMethod()
    // later takes the bare name.
    const QByteArray signature = QMetaObject::normalizedSignature(QByteArray(action) + "()");
    if (target->metaObject()->indexOfMethod(signature.constData()) < 0) return nullptr;
    view->setEnabled(true);
    auto* area = new FingerTapArea(view, target, action);
    // The view owns it, also when QML asked for it.
    QQmlEngine::setObjectOwnership(area, QQmlEngine::CppOwnership);
    return area;
}
