#pragma once
// The input bar's content: the voice/keyboard toggle, the composer, the emoji/keyboard toggle, the
// more button, the send button (shown while the composer holds text) and the hold-to-talk button
// over the composer in voice mode. It keeps the typed draft while voice mode empties the composer
// and, as the composer's paste delegate, turns pasted sticker tokens into sticker pictures.
// Frames come from geometry::toolbarFrames; ChatInputToolbarView.qml draws it.

#include "chat/list/ChatComposerTextView.h"
#include "chat/list/KeyboardSource.h"

#include <QObject>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace chat {

class ChatToolbarContentView : public QObject, public ChatComposerTextViewPasteDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the input toolbar")
    Q_PROPERTY(chat::ChatComposerTextView* textView READ textView CONSTANT)
    Q_PROPERTY(bool voiceSelected READ voiceSelected NOTIFY buttonsChanged)
    Q_PROPERTY(bool emojiSelected READ emojiSelected NOTIFY buttonsChanged)
    Q_PROPERTY(bool holdDownVisible READ holdDownVisible NOTIFY buttonsChanged)
    Q_PROPERTY(bool sendButtonVisible READ sendButtonVisible NOTIFY buttonsChanged)
    Q_PROPERTY(bool recordingFree READ recordingFree NOTIFY buttonsChanged)

public:
    explicit ChatToolbarContentView(QObject* parent = nullptr);

    ChatComposerTextView* textView() const { return textView_; }

    bool voiceSelected() const { return voiceSelected_; }
    void setVoiceSelected(bool selected);
    bool emojiSelected() const { return emojiSelected_; }
    void setEmojiSelected(bool selected);
    bool holdDownVisible() const { return holdDownVisible_; }
    void setHoldDownVisible(bool visible);
    bool sendButtonVisible() const { return sendButtonVisible_; }
    bool recordingFree() const { return recordingFree_; }
    void setRecordingFree(bool free);

    // The draft (nothing before anything was typed or pasted).
    const std::optional<QTextDocumentFragment>& attributedString() const { return attributedString_; }
    // The draft as text with tokens.
    QString draftText() const;

    // YES stores the composer's text as the draft first; then the font again and the layout.
    void textViewDidChange(bool store);
    // The keyboard will show: the emoji toggle is deselected and the draft stored.
    void tetxwillchage();
    void reloadLayout();
    void setNeedsDisplay() { emit needsDisplay(); }

    // Keyboard-will-show reports come from this source (any number of bars may share one).
    void observeKeyboard(KeyboardSource* source);

    // The frames the view binds to ("voiceToggle", "composer", ... as rectangles).
    Q_INVOKABLE QVariantMap frames(double width, double height, bool typing) const;

    bool composerTextViewShouldPasteWithSender(ChatComposerTextView* textView, QObject* sender) override;

signals:
    void buttonsChanged();
    void needsDisplay();

private:
    ChatComposerTextView* textView_;
    std::optional<QTextDocumentFragment> attributedString_;
    QMetaObject::Connection keyboardConnection_;
    bool voiceSelected_ = false;
    bool emojiSelected_ = false;
    bool holdDownVisible_ = false;
    bool sendButtonVisible_ = false;
    bool recordingFree_ = true;
};

}  // namespace chat
