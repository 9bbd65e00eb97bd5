#pragma once
// Tells the chat screen where the keyboard ends up: each time the keyboard will show (its final
// frame) and after it has gone (its frame off screen), in the coordinates of the context item.
// Reports always reach the delegate on the main thread, in the order the source sent them.

#include "chat/list/KeyboardSource.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <optional>

namespace chat {

class ChatComposerTextView;
class ChatKeyboardController;

class ChatKeyboardControllerDelegate {
public:
    virtual ~ChatKeyboardControllerDelegate() = default;
    virtual void keyboardControllerKeyboardDidChangeFrame(ChatKeyboardController* controller, const QRectF& frame) = 0;
    // Declared for the chat screen; the controller never sends it.
    virtual void keyboardControllerGestureComplete(ChatKeyboardController*, bool) {}
};

class ChatKeyboardController : public QObject {
    Q_OBJECT
public:
    // Keeps the composer and the context item weakly; observes nothing yet.
    ChatKeyboardController(ChatComposerTextView* textView, QQuickItem* contextView, KeyboardSource* source,
                           ChatKeyboardControllerDelegate* delegate, QObject* parent = nullptr);
    ~ChatKeyboardController() override;

    ChatKeyboardControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(ChatKeyboardControllerDelegate* delegate) { delegate_ = delegate; }
    ChatComposerTextView* textView() const { return textView_; }
    QQuickItem* contextView() const { return contextView_; }

    // Starts observing the source (an earlier observation is dropped first, so each report comes once).
    void beginListeningForKeyboard();
    void endListeningForKeyboard();
    bool isListening() const { return bool(showConnection_); }

    bool keyboardIsVisible() const { return keyboardFrame_.has_value(); }
    // The keyboard's frame in window coordinates while it is visible; a null rectangle otherwise.
    QRectF currentKeyboardFrame() const { return keyboardFrame_.value_or(QRectF()); }

private:
    void willShow(const QRectF& frame);
    void didHide(const QRectF& frame);
    void report(const QRectF& frame);
    template <typename Fn>
    void onMain(Fn fn);

    QPointer<ChatComposerTextView> textView_;
    QPointer<QQuickItem> contextView_;
    QPointer<KeyboardSource> source_;
    ChatKeyboardControllerDelegate* delegate_ = nullptr;
    QMetaObject::Connection showConnection_;
    QMetaObject::Connection hideConnection_;
    std::optional<QRectF> keyboardFrame_;
};

}  // namespace chat
