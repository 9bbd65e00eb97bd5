/*
 * Watches a KeyboardSource, remembers the keyboard's frame while it is up and passes frames on to
 * the delegate. A report goes through onMain, which brings it to this object's thread, then to
 * willShow or didHide, which update keyboardFrame_ before report() maps the frame and calls the
 * delegate. Nothing arrives until beginListeningForKeyboard() has been called.
 */
#include "chat/list/ChatKeyboardController.h"

#include "chat/list/ChatComposerTextView.h"

#include <QCoreApplication>
#include <QThread>

namespace chat {

ChatKeyboardController::ChatKeyboardController(ChatComposerTextView* textView, QQuickItem* contextView,
                                               KeyboardSource* source, ChatKeyboardControllerDelegate* delegate,
                                               QObject* parent)
    : QObject(parent), textView_(textView), contextView_(contextView), source_(source), delegate_(delegate) {}

ChatKeyboardController::~ChatKeyboardController() { endListeningForKeyboard(); }

// isListening() is tested when a report runs, not when it is sent, so one still queued when
// listening ends is dropped.
void ChatKeyboardController::beginListeningForKeyboard() {
    endListeningForKeyboard();
    if (!source_) return;
    // Direct, so that a report from another thread is moved to the main thread here, in order.
    showConnection_ = connect(source_, &KeyboardSource::keyboardWillShow, this,
                              [this](const QRectF& frame) { onMain([this, frame] { if (isListening()) willShow(frame); }); },
                              Qt::DirectConnection);
    hideConnection_ = connect(source_, &KeyboardSource::keyboardDidHide, this,
                              [this](const QRectF& frame) { onMain([this, frame] { if (isListening()) didHide(frame); }); },
                              Qt::DirectConnection);
}

void ChatKeyboardController::endListeningForKeyboard() {
    disconnect(showConnection_);
    disconnect(hideConnection_);
    showConnection_ = {};
    hideConnection_ = {};
    keyboardFrame_.reset();
}

// Runs at once on this object's thread, otherwise queued there; Qt discards a queued call if the
// object is destroyed first.
template <typename Fn>
void ChatKeyboardController::onMain(Fn fn) {
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void ChatKeyboardController::willShow(const QRectF& frame) {
    keyboardFrame_ = frame;
    report(frame);
}

void ChatKeyboardController::didHide(const QRectF& frame) {
    keyboardFrame_.reset();
    report(frame);
}

// A null frame isn't passed on, though keyboardFrame_ has already changed by then.
void ChatKeyboardController::report(const QRectF& frame) {
    if (frame.isNull() || !delegate_) return;
    const QRectF inContext = contextView_ ? contextView_->mapRectFromScene(frame) : frame;
    delegate_->keyboardControllerKeyboardDidChangeFrame(this, inContext);
}

}  // namespace chat
