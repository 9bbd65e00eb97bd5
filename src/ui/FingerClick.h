#pragma once
// Views made tappable from code, as the basic tool does it: addFingerClick(view, action, target)
// switches on the view's user interaction and lays a tap area over it; a tap (a press and a
// release inside the view) calls the target's method of that name (a slot or invokable without
// arguments). When one of the three is missing, or the target has no such method, the view is
// left as it was. In QML: Component.onCompleted: BasicTool.addFingerClick(avatar, "fingerTapped", controller).

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class FingerTapArea : public QQuickItem {
    Q_OBJECT
    QML_ANONYMOUS

public:
    FingerTapArea(QQuickItem* view, QObject* target, QByteArray action);

signals:
    // Each tap, after the target's method ran.
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private:
    QPointer<QObject> target_;
    QByteArray action_;
    bool pressed_ = false;
};

class BasicToolViews : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(BasicTool)
    QML_SINGLETON

public:
    using QObject::QObject;

    // The tap area laid over the view (named after the view, "<objectName>Tap"), or null when
    // nothing was done.
    static FingerTapArea* addFingerClick(QQuickItem* view, const char* action, QObject* target);
    Q_INVOKABLE QQuickItem* addFingerClick(QQuickItem* view, const QString& action, QObject* target) {
        return addFingerClick(view, action.toLatin1().constData(), target);
    }
};
