/*
 * Keeps the composer's text, cursor, selection and placeholder, and tells a view about changes
 * through signals. Reads and edits go through document(), either the attached view's or the
 * composer's own. Edits made by code run inside programmatic(), whose counter stops contentsChange
 * from sending textDidChange; typing and plain-text paste run outside it and are reported. The
 * stored cursor and selection are plain numbers that can lag behind the text, so inserts clamp
 * them first and then call moveCursor to bring them up to date.
 */
#include "chat/list/ChatComposerTextView.h"

#include "chat/stickers/StickerSets.h"
#include "foundation/CustomFontSizeTool.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace chat {

namespace {
const QString kStickerScheme = QStringLiteral("sticker:");
}

ChatComposerTextView::ChatComposerTextView(QObject* parent)
    : QObject(parent), own_(std::make_unique<QTextDocument>()), placeHolderColor_(170, 170, 170) {
    own_->setDocumentMargin(0);
    attach(own_.get());
    resetFont();
}

ChatComposerTextView::~ChatComposerTextView() = default;

// attached_ turns null by itself when a view's document is destroyed; calls then fall back to
// own_.
QTextDocument* ChatComposerTextView::document() const { return attached_ ? attached_.data() : own_.get(); }

void ChatComposerTextView::setTextDocument(QQuickTextDocument* document) {
    if (quickDocument_ == document) return;
    QTextDocument* target = document ? document->textDocument() : own_.get();
    if (!target) return;
    // Read before attach, because attributedText() reads whichever document is attached at that
    // moment.
    const QTextDocumentFragment content = attributedText();
    quickDocument_ = document;
    attach(target);
    if (!content.isEmpty() && target != own_.get()) {
        programmatic([&] {
            QTextCursor cursor(target);
            cursor.select(QTextCursor::Document);
            cursor.insertFragment(content);
            addStickerResources(target);
        });
    }
    emit textDocumentChanged();
    emit needsDisplay();
}

void ChatComposerTextView::attach(QTextDocument* document) {
    if (attached_) disconnect(attached_, nullptr, this, nullptr);
    attached_ = document;
    document->documentLayout();  // a document reports its changes only once it has a layout
    connect(document, &QTextDocument::contentsChange, this, &ChatComposerTextView::contentsChange);
    // A view that attaches late thus still matches font().
    document->setDefaultFont(font_);
}

// Runs an edit with textDidChange held back, while needsDisplay still goes out. quiet_ is a count,
// not a flag, so one such edit can run inside another without ending the silence early.
template <typename Edit>
void ChatComposerTextView::programmatic(Edit edit) {
    ++quiet_;
    edit();
    --quiet_;
}

void ChatComposerTextView::contentsChange(int, int removed, int added) {
    if (removed == 0 && added == 0) return;
    emit needsDisplay();
    if (quiet_ == 0) emit textDidChange();
}

void ChatComposerTextView::setPlaceHolder(const QString& text) {
    if (text == placeHolder_) return;
    placeHolder_ = text;
    emit needsDisplay();
}

void ChatComposerTextView::setPlaceHolderTextColor(const QColor& color) {
    if (color == placeHolderColor_) return;
    placeHolderColor_ = color;
    emit needsDisplay();
}

bool ChatComposerTextView::placeHolderShown() const { return !placeHolder_.isEmpty() && document()->isEmpty(); }

// Shrinks as the font grows: 7 at scale 1, 3.5 at scale 1.5. Its property notifies through
// fontChanged, which resetFont sends only for a different font.
double ChatComposerTextView::placeHolderInsetY() const {
    return placeHolderInsetYForScale(CustomFontSizeTool::getScaleCoefficient());
}

void ChatComposerTextView::resetFont() {
    const QFont font = UIFont::systemFontOfSize(16);
    document()->setDefaultFont(font);
    if (font == font_) return;
    font_ = font;
    emit fontChanged();
    emit needsDisplay();
}

bool ChatComposerTextView::hasText() const { return !document()->toPlainText().trimmed().isEmpty(); }

QString ChatComposerTextView::text() const { return document()->toPlainText(); }

// characterCount() includes the closing paragraph separator: an empty document gives 1 - 1 = 0,
// "hi" gives 3 - 1 = 2.
int ChatComposerTextView::length() const { return document()->characterCount() - 1; }

void ChatComposerTextView::setText(const QString& text) {
    programmatic([&] {
        QTextCursor cursor(document());
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        // Otherwise the new text could take over the format of what was removed.
        cursor.setCharFormat(QTextCharFormat());
        cursor.insertText(text);
    });
    moveCursor(length());
    emit needsDisplay();
}

QTextDocumentFragment ChatComposerTextView::attributedText() const {
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    return cursor.selection();
}

void ChatComposerTextView::setAttributedText(const QTextDocumentFragment& fragment) {
    programmatic([&] {
        QTextCursor cursor(document());
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.setCharFormat(QTextCharFormat());
        if (!fragment.isEmpty()) cursor.insertFragment(fragment);
        addStickerResources(document());
    });
    moveCursor(length());
    emit needsDisplay();
}

void ChatComposerTextView::setCursorPosition(int position) {
    if (position == cursor_) return;
    cursor_ = position;
    emit cursorPositionChanged();
}

// Clamps to the text, so 9 in a text of length 5 becomes 5. The fields are set before the first
// signal, so listeners see one consistent state. cursorMoved goes out even if nothing changed.
void ChatComposerTextView::moveCursor(int position) {
    position = qBound(0, position, length());
    const bool selection = selStart_ != position || selEnd_ != position;
    selStart_ = selEnd_ = position;
    setCursorPosition(position);
    if (selection) emit selectionChanged();
    emit cursorMoved(position);
}

void ChatComposerTextView::setSelectionStart(int position) {
    if (position == selStart_) return;
    selStart_ = position;
    emit selectionChanged();
}

void ChatComposerTextView::setSelectionEnd(int position) {
    if (position == selEnd_) return;
    selEnd_ = position;
    emit selectionChanged();
}

void ChatComposerTextView::setShowsScrollIndicators(bool shown) {
    if (shown == scrollIndicators_) return;
    scrollIndicators_ = shown;
    emit needsDisplay();
}

void ChatComposerTextView::setEditing(bool editing) {
    if (editing == editing_) return;
    editing_ = editing;
    emit editingChanged();
    emit needsDisplay();
}

void ChatComposerTextView::paste(QObject* sender) {
    if (!pasteDelegate_) return;
    if (!pasteDelegate_->composerTextViewShouldPasteWithSender(this, sender)) return;
    insertPlainTextAtSelection(QGuiApplication::clipboard()->text());
}

// The selection ends may come in either order or lie past the text: with length 5, ends 8 and 2
// replace positions 2 to 5. textDidChange fires inside insertText, before moveCursor, so a
// listener can still read the old cursor position.
void ChatComposerTextView::insertPlainTextAtSelection(const QString& text) {
    if (text.isEmpty()) return;
    QTextCursor cursor(document());
    const int start = qBound(0, qMin(selStart_, selEnd_), length());
    cursor.setPosition(start);
    cursor.setPosition(qBound(0, qMax(selStart_, selEnd_), length()), QTextCursor::KeepAnchor);
    cursor.setCharFormat(QTextCharFormat());
    cursor.insertText(text);  // a change through the view: reported
    moveCursor(cursor.position());
}

void ChatComposerTextView::insertFragmentAtSelection(const QTextDocumentFragment& fragment) {
    // Declared outside the lambda because moveCursor needs its position after the insert.
    QTextCursor cursor(document());
    programmatic([&] {
        cursor.setPosition(qBound(0, qMin(selStart_, selEnd_), length()));
        cursor.setPosition(qBound(0, qMax(selStart_, selEnd_), length()), QTextCursor::KeepAnchor);
        cursor.insertFragment(fragment);
        addStickerResources(document());
    });
    moveCursor(cursor.position());
}

void ChatComposerTextView::becomeFirstResponder() { emit focusRequested(true); }

void ChatComposerTextView::resignFirstResponder() { emit focusRequested(false); }

// An inline sticker is an image format whose name is the scheme plus a key, and the document looks
// the picture up by that name. For "sticker:abc" the picture of "abc" is fetched and registered
// under the full name. Other images are skipped, as are stickers whose picture comes back null.
void ChatComposerTextView::addStickerResources(QTextDocument* document) {
    if (!document) return;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) continue;
            const QString name = format.toImageFormat().name();
            if (!name.startsWith(kStickerScheme)) continue;
            const QUrl url(name);
            const QImage picture = StickerDataManager::packageImage(name.mid(kStickerScheme.size()));
            if (!picture.isNull()) document->addResource(QTextDocument::ImageResource, url, picture);
        }
    }
}

}  // namespace chat
