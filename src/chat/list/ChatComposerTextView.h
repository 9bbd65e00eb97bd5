#pragma once
// The message composer's document side: the text (with sticker pictures inline) of the QML
// TextArea that shows it (ComposerTextArea.qml hands its QQuickTextDocument over), the
// placeholder drawn while the text is empty, and the paste gate: a paste goes ahead only when the
// paste delegate says so, and inserts plain text only. Until a view attaches, the composer keeps a
// document of its own, so it works headless too.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocumentFragment>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include <QQuickTextDocument>
class QTextDocument;

namespace chat {

class ChatComposerTextView;

// Asked before every paste: true lets the composer paste the clipboard's plain text; false means
// the delegate pasted itself or refuses.
class ChatComposerTextViewPasteDelegate {
public:
    virtual ~ChatComposerTextViewPasteDelegate() = default;
    virtual bool composerTextViewShouldPasteWithSender(ChatComposerTextView* textView, QObject* sender) = 0;
};

class ChatComposerTextView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QQuickTextDocument* textDocument READ textDocument WRITE setTextDocument NOTIFY textDocumentChanged)
    Q_PROPERTY(QString placeHolder READ placeHolder WRITE setPlaceHolder NOTIFY needsDisplay)
    Q_PROPERTY(QColor placeHolderTextColor READ placeHolderTextColor WRITE setPlaceHolderTextColor NOTIFY needsDisplay)
    Q_PROPERTY(bool placeHolderShown READ placeHolderShown NOTIFY needsDisplay)
    Q_PROPERTY(double placeHolderInsetX READ placeHolderInsetX CONSTANT)
    Q_PROPERTY(double placeHolderInsetY READ placeHolderInsetY NOTIFY fontChanged)
    Q_PROPERTY(QFont font READ font NOTIFY fontChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition NOTIFY cursorPositionChanged)
    Q_PROPERTY(int selectionStart READ selectionStart WRITE setSelectionStart NOTIFY selectionChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd WRITE setSelectionEnd NOTIFY selectionChanged)
    Q_PROPERTY(bool showsScrollIndicators READ showsScrollIndicators WRITE setShowsScrollIndicators NOTIFY needsDisplay)
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)

public:
    explicit ChatComposerTextView(QObject* parent = nullptr);
    ~ChatComposerTextView() override;

    // The document shown: the attached view's, else the composer's own.
    QTextDocument* document() const;
    QQuickTextDocument* textDocument() const { return quickDocument_; }
    void setTextDocument(QQuickTextDocument* document);

    QString placeHolder() const { return placeHolder_; }
    void setPlaceHolder(const QString& text);
    QColor placeHolderTextColor() const { return placeHolderColor_; }
    void setPlaceHolderTextColor(const QColor& color);
    // While the plain text is empty and a placeholder is set.
    bool placeHolderShown() const;
    // The placeholder stands in the drawing rectangle inset by 7 at the sides and (2 − s) × 7 at
    // the top and bottom, s being the font scale (single precision).
    static double placeHolderInsetX() { return 7.0; }
    static double placeHolderInsetYForScale(float scale) { return double((2.0f - scale) * 7.0f); }
    double placeHolderInsetY() const;

    QFont font() const { return font_; }
    // The system font of 16 points at the current font scale, again (after every change).
    void resetFont();

    // The text with white space trimmed from both ends is not empty (a sticker picture counts).
    bool hasText() const;
    // The plain text; a sticker picture is one object character.
    QString text() const;
    void setText(const QString& text);
    // The content with its sticker pictures.
    QTextDocumentFragment attributedText() const;
    void setAttributedText(const QTextDocumentFragment& fragment);
    int length() const;

    int cursorPosition() const { return cursor_; }
    // The view reports where its cursor is.
    void setCursorPosition(int position);
    // Puts the cursor there with no selection, in the view too.
    void moveCursor(int position);
    int selectionStart() const { return selStart_; }
    void setSelectionStart(int position);
    int selectionEnd() const { return selEnd_; }
    void setSelectionEnd(int position);

    bool showsScrollIndicators() const { return scrollIndicators_; }
    void setShowsScrollIndicators(bool shown);
    bool editing() const { return editing_; }
    void setEditing(bool editing);

    ChatComposerTextViewPasteDelegate* pasteDelegate() const { return pasteDelegate_; }
    void setPasteDelegate(ChatComposerTextViewPasteDelegate* delegate) { pasteDelegate_ = delegate; }

    // Paste: nothing without a paste delegate; else as the delegate answers.
    Q_INVOKABLE void paste(QObject* sender = nullptr);
    // The ordinary paste: the clipboard's plain text replaces the selection; the cursor follows it.
    void insertPlainTextAtSelection(const QString& text);
    // Replaces the selection by a fragment (its sticker pictures kept); the cursor follows it. Not
    // reported as a change through the view: the caller tells its own.
    void insertFragmentAtSelection(const QTextDocumentFragment& fragment);

    // The keyboard comes (the view takes the focus).
    Q_INVOKABLE void becomeFirstResponder();
    Q_INVOKABLE void resignFirstResponder();

    // Sticker pictures of a fragment put into the document need their images again.
    static void addStickerResources(QTextDocument* document);

signals:
    void textDocumentChanged();
    // The placeholder shows or hides, or its look changed.
    void needsDisplay();
    void fontChanged();
    void cursorPositionChanged();
    void selectionChanged();
    void editingChanged();
    // The text changed through the view (typing, deleting, pasting), not through setText.
    void textDidChange();
    void focusRequested(bool focus);
    void cursorMoved(int position);

private:
    void attach(QTextDocument* document);
    void contentsChange(int position, int removed, int added);
    template <typename Edit>
    void programmatic(Edit edit);

    std::unique_ptr<QTextDocument> own_;
    QPointer<QQuickTextDocument> quickDocument_;
    QPointer<QTextDocument> attached_;
    QString placeHolder_;
    QColor placeHolderColor_;
    QFont font_;
    ChatComposerTextViewPasteDelegate* pasteDelegate_ = nullptr;
    int cursor_ = 0;
    int selStart_ = 0;
    int selEnd_ = 0;
    int quiet_ = 0;
    bool scrollIndicators_ = true;
    bool editing_ = false;
};

}  // namespace chat
