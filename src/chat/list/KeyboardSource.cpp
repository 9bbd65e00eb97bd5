/*
 * Turns input-method and focus events into one pair of signals, shown and gone. One flag remembers
 * a reported virtual keyboard and another the text focus. While the virtual keyboard is up, focus
 * changes are ignored, so the two paths do not both report.
 */
#include "chat/list/KeyboardSource.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QQuickWindow>

namespace chat {

InputMethodKeyboardSource::InputMethodKeyboardSource(QQuickWindow* window, QObject* parent)
    : KeyboardSource(parent), window_(window) {
    QInputMethod* im = QGuiApplication::inputMethod();
    connect(im, &QInputMethod::visibleChanged, this, &InputMethodKeyboardSource::virtualKeyboardChanged);
    connect(im, &QInputMethod::keyboardRectangleChanged, this, &InputMethodKeyboardSource::virtualKeyboardChanged);
    connect(qGuiApp, &QGuiApplication::focusObjectChanged, this, &InputMethodKeyboardSource::focusObjectChanged);
}

QRectF InputMethodKeyboardSource::bottomEdge() const {
    QWindow* w = window_ ? static_cast<QWindow*>(window_.data()) : QGuiApplication::focusWindow();
    if (!w) return QRectF();
    return QRectF(0, w->height(), w->width(), 0);
}

void InputMethodKeyboardSource::virtualKeyboardChanged() {
    QInputMethod* im = QGuiApplication::inputMethod();
    const QRectF rect = im->keyboardRectangle();
    // A visible keyboard with an empty rectangle is not reported yet; the next rectangle change
    // brings the handler back here.
    if (im->isVisible() && !rect.isEmpty()) {
        virtualShown_ = true;
        emit keyboardWillShow(rect);
    } else if (virtualShown_ && !im->isVisible()) {
        virtualShown_ = false;
        QRectF gone = rect;
        // The frame keeps its size but moves below the window: in a window 800 high, a top of 500
        // becomes 800.
        gone.moveTop(bottomEdge().top());
        emit keyboardDidHide(gone);
    }
}

void InputMethodKeyboardSource::focusObjectChanged(QObject* focus) {
    if (virtualShown_) return;  // the virtual keyboard reports itself
    bool text = false;
    if (focus) {
        // The event is answered synchronously. An object that leaves it unanswered yields an
        // invalid value, which reads as false.
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QCoreApplication::sendEvent(focus, &query);
        text = query.value(Qt::ImEnabled).toBool();
    }
    // Moving from one text field to another changes nothing, so no signal is sent.
    if (text == textFocus_) return;
    textFocus_ = text;
    if (text)
        emit keyboardWillShow(bottomEdge());
    else
        emit keyboardDidHide(bottomEdge());
}

}  // namespace chat
