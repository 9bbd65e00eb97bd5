#pragma once
// Where the keyboard comes from: reports that it will show (with its final frame in window
// coordinates) and that it has gone. The real source follows QInputMethod: a virtual keyboard
// reports its rectangle; without one, a text field taking the focus counts as the keyboard
// showing with a frame of no height at the window's bottom edge, and the focus leaving every
// text field as the keyboard gone. The manual source is for tests and demos; it may report
// from any thread.

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace chat {

class KeyboardSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void keyboardWillShow(const QRectF& endFrame);
    void keyboardDidHide(const QRectF& endFrame);
};

class InputMethodKeyboardSource : public KeyboardSource {
    Q_OBJECT
public:
    // The window whose bottom edge the hardware keyboard stands at (the focus window when null).
    explicit InputMethodKeyboardSource(QQuickWindow* window = nullptr, QObject* parent = nullptr);

private:
    void virtualKeyboardChanged();
    void focusObjectChanged(QObject* focus);
    QRectF bottomEdge() const;

    QPointer<QQuickWindow> window_;
    bool virtualShown_ = false;
    bool textFocus_ = false;
};

class ManualKeyboardSource : public KeyboardSource {
    Q_OBJECT
public:
    using KeyboardSource::KeyboardSource;
    void show(const QRectF& endFrame) { emit keyboardWillShow(endFrame); }
    void hide(const QRectF& endFrame) { emit keyboardDidHide(endFrame); }
};

}  // namespace chat
