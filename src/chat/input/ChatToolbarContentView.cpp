/*
 * Keeps the input bar's button states, the stored draft and the composer in step. Edits, keyboard
 * reports and pasted stickers end in textViewDidChange(true), which copies the composer into the
 * draft, restores the font and lets reloadLayout() settle the send button. The state setters
 * return early when nothing changes, so buttonsChanged, the one signal shared by these properties,
 * is not sent for a repeated value.
 */
#include "chat/input/ChatToolbarContentView.h"

#include "chat/input/InputBarGeometry.h"
#include "chat/stickers/StickerSets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

namespace chat {

ChatToolbarContentView::ChatToolbarContentView(QObject* parent)
    : QObject(parent), textView_(new ChatComposerTextView(this)) {
    textView_->setShowsScrollIndicators(false);
    textView_->setPasteDelegate(this);
    connect(textView_, &ChatComposerTextView::textDidChange, this, [this] { textViewDidChange(true); });
}

void ChatToolbarContentView::setVoiceSelected(bool selected) {
    if (selected == voiceSelected_) return;
    voiceSelected_ = selected;
    emit buttonsChanged();
}

void ChatToolbarContentView::setEmojiSelected(bool selected) {
    if (selected == emojiSelected_) return;
    emojiSelected_ = selected;
    emit buttonsChanged();
}

void ChatToolbarContentView::setHoldDownVisible(bool visible) {
    if (visible == holdDownVisible_) return;
    holdDownVisible_ = visible;
    emit buttonsChanged();
}

void ChatToolbarContentView::setRecordingFree(bool free) {
    if (free == recordingFree_) return;
    recordingFree_ = free;
    emit buttonsChanged();
}

// Gives a null string until a draft has been stored. The fragment is poured into a temporary
// document because the token conversion works on a document.
QString ChatToolbarContentView::draftText() const {
    if (!attributedString_) return QString();
    QTextDocument doc;
    QTextCursor(&doc).insertFragment(*attributedString_);
    return StickerDataManager::stringFromDocument(&doc);
}

void ChatToolbarContentView::textViewDidChange(bool store) {
    // With store false the earlier draft survives, so the composer can be emptied without losing
    // what was typed.
    if (store) attributedString_ = textView_->attributedText();
    textView_->resetFont();
    reloadLayout();
}

void ChatToolbarContentView::tetxwillchage() {
    setEmojiSelected(false);
    textViewDidChange(true);
}

void ChatToolbarContentView::reloadLayout() {
    const bool empty = textView_->length() == 0;
    // Acts only when emptiness and the button's state disagree: the first character shows the
    // button, the second emits nothing.
    if (empty && sendButtonVisible_) {
        sendButtonVisible_ = false;
        emit buttonsChanged();
        setNeedsDisplay();
    } else if (!empty && !sendButtonVisible_) {
        sendButtonVisible_ = true;
        emit buttonsChanged();
        setNeedsDisplay();
    }
}

void ChatToolbarContentView::observeKeyboard(KeyboardSource* source) {
    // Dropping the old connection first keeps the bar on one source at a time, so a report is not
    // handled twice. A null source just detaches.
    disconnect(keyboardConnection_);
    if (source) keyboardConnection_ = connect(source, &KeyboardSource::keyboardWillShow, this, [this] { tetxwillchage(); });
}

QVariantMap ChatToolbarContentView::frames(double width, double height, bool typing) const {
    const geometry::ToolbarFrames f = geometry::toolbarFrames(width, height, typing);
    return {{QStringLiteral("voiceToggle"), f.voiceToggle}, {QStringLiteral("composer"), f.composer},
            {QStringLiteral("holdDown"), f.holdDown},       {QStringLiteral("emojiToggle"), f.emojiToggle},
            {QStringLiteral("moreButton"), f.moreButton},   {QStringLiteral("sendButton"), f.sendButton}};
}

bool ChatToolbarContentView::composerTextViewShouldPasteWithSender(ChatComposerTextView* textView, QObject*) {
    // The selection's ends may come in either order, so the smaller one is the start, held within
    // the text: ends 5 and 2 in a text of 8 give 2.
    const int start = qBound(0, qMin(textView->selectionStart(), textView->selectionEnd()), textView->length());
    const QString pasted = QGuiApplication::clipboard()->text();
    const StickerDataManager& stickers = StickerDataManager::sharedInstance();
    // Text in which no token is found is left to the composer's ordinary paste.
    if (stickers.interceptField(pasted).isEmpty()) return true;

    QTextDocument snippet;
    snippet.setDefaultFont(textView->font());
    QTextCursor(&snippet).insertText(pasted);
    // Tokens are swapped in the separate snippet, so the composer receives text and pictures in
    // one insertion.
    stickers.replaceEmojiForDocument(&snippet, textView->font());
    // Inserted at the selection's start; a selected range stays.
    const int before = textView->length();
    // The cursor must stand at the start before inserting, and the growth in length then places it
    // after the insertion: start 3 and a length going from 10 to 11 leave it at 4.
    textView->moveCursor(start);
    textView->insertFragmentAtSelection(QTextDocumentFragment(&snippet));
    // After what was actually inserted: a token becomes one picture whatever its length, and a
    // token without a picture of ours stays text.
    textView->moveCursor(start + (textView->length() - before));
    textViewDidChange(true);
    // False tells the composer that the paste is already done; true here would insert the
    // clipboard a second time.
    return false;
}

}  // namespace chat
