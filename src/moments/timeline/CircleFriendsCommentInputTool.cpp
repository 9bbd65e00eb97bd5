/*
 * Keeps a comment's text, its caret and the place for the next sticker in step. Changes to the
 * text end in setText, which signals real changes only; the caret has its own signal, sent after
 * the text is in place. The owner learns of sticker button presses and focus needs through
 * signals.
 */
#include "moments/timeline/CircleFriendsCommentInputTool.h"

namespace moments {

void CircleFriendsCommentInputTool::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    emit textChanged();
}

void CircleFriendsCommentInputTool::textEdited(const QString& text, bool composing) {
    if (composing || text.size() <= kMaxCount) {
        setText(text);
        return;
    }
    // A token cut in the middle stays as plain text.
    setText(text.left(kMaxCount));
    caret_ = kMaxCount;
    emit caretChanged();
}

void CircleFriendsCommentInputTool::clickEmoji(int selectionStart) {
    emojiSelected_ = !emojiSelected_;
    emit emojiSelectedChanged();
    if (emojiSelected_) {
        cursorPosition_ = selectionStart;
        emit clickEmojiBtn();
    } else {
        emit focusRequested();
    }
}

void CircleFriendsCommentInputTool::keyboardWillShow() {
    if (!emojiSelected_) return;
    emojiSelected_ = false;
    emit emojiSelectedChanged();
}

bool CircleFriendsCommentInputTool::insertSticker(const QString& desc) {
    // The brackets count towards the limit: a two-character name needs four, so it fits after 146
    // characters but not after 147.
    const QString token = QLatin1Char('[') + desc + QLatin1Char(']');
    if (text_.size() + token.size() > kMaxCount) return false;
    const qint64 at = cursorPosition_ == kNoPosition || cursorPosition_ > text_.size() || cursorPosition_ < 0
                          ? text_.size()
                          : cursorPosition_;
    QString copy = text_;
    copy.insert(int(at), token);
    setText(copy);
    // The saved position moves past the token, so stickers picked in a row keep their order: after
    // four characters inserted at 3, the next goes in at 7.
    cursorPosition_ = at + token.size();
    caret_ = int(cursorPosition_);
    emit caretChanged();
    return true;
}

void CircleFriendsCommentInputTool::clear() {
    setText(QString());
    caret_ = 0;
    emit caretChanged();
}

}  // namespace moments
