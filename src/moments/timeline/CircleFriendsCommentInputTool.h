#pragma once
// The comment input bar's state: the text in its plain form (stickers as "[name]" tokens, which
// the bar shows as pictures), kept within 150 characters where a sticker counts as its token; the
// sticker button's state with the caret saved when it was selected; the send button's visibility.
// It makes no request: the owner hears sendComment and clickEmojiBtn.

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <limits>

namespace moments {

class CircleFriendsCommentInputTool : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool sendVisible READ sendVisible NOTIFY textChanged)
    Q_PROPERTY(bool emojiSelected READ emojiSelected NOTIFY emojiSelectedChanged)
    Q_PROPERTY(int caret READ caret NOTIFY caretChanged)

public:
    static constexpr qint64 kNoPosition = std::numeric_limits<qint64>::max();
    static constexpr int kMaxCount = 150;

    using QObject::QObject;

    QString text() const { return text_; }
    bool sendVisible() const { return !text_.isEmpty(); }
    bool emojiSelected() const { return emojiSelected_; }
    int caret() const { return caret_; }
    qint64 cursorPosition() const { return cursorPosition_; }
    void setCursorPosition(qint64 position) { cursorPosition_ = position; }
    qint64 maxCount() const { return kMaxCount; }

    // An edit by the user (typing, a paste, a deletion). While the input method composes nothing
    // is cut; otherwise text beyond 150 characters is cut back.
    Q_INVOKABLE void textEdited(const QString& text, bool composing);
    // The return key: sends, and no line break is entered.
    Q_INVOKABLE void returnPressed() { emit sendComment(); }
    Q_INVOKABLE void clickSendBtn() { emit sendComment(); }
    // The sticker button with the field's selection start.
    Q_INVOKABLE void clickEmoji(int selectionStart);
    // Any keyboard about to show deselects the sticker button.
    Q_INVOKABLE void keyboardWillShow();
    // Inserts the sticker's token at the saved position (the end when none or beyond the text);
    // refused when the text would pass 150. The caret follows the sticker.
    Q_INVOKABLE bool insertSticker(const QString& desc);
    // Empties the field (after a sent comment).
    void clear();

signals:
    void textChanged();
    void emojiSelectedChanged();
    void caretChanged();
    void sendComment();
    void clickEmojiBtn();
    // The field should take the keyboard.
    void focusRequested();

private:
    void setText(const QString& text);
    QString text_;
    bool emojiSelected_ = false;
    qint64 cursorPosition_ = kNoPosition;
    int caret_ = 0;
};

}  // namespace moments
