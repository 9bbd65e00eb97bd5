/*
 * Turns a message's text into a styled QTextDocument and answers taps and copying from it. A
 * setter that gets a new value calls refill(), which hands the current text, font and link colour
 * to the static fill() and raises the revision; changed() is emitted after that, so bindings read
 * the new content. The target is the text item's document, or an own one while none is set. From
 * classBegin() to componentComplete() refills are held back, and a later change of the layout's
 * size raises the revision too.
 */
#include "chat/list/MessageTextDocument.h"

#include "chat/stickers/StickerSets.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QRegularExpression>
#include <QTextCursor>
#include <QUrl>
#include <atomic>

namespace chat {

namespace {
// Shared by all callers of the static fill(), so the count stays right when fills run on several
// threads at once.
std::atomic<int> g_fills{0};
}  // namespace

int MessageTextDocument::fillCount() { return g_fills; }

MessageTextDocument::MessageTextDocument(QObject* parent)
    : QObject(parent), own_(std::make_unique<QTextDocument>()) {}

MessageTextDocument::~MessageTextDocument() = default;

QList<TextLink> MessageTextDocument::detectLinks(const QString& text) {
    // Built once, on the first call. The character set includes "[", so a match can run on into a
    // sticker token and is cut back below.
    static const QRegularExpression re(
        QStringLiteral(R"((?:https?://|www\.)[A-Za-z0-9\-._~:/?#\[\]@!$&'()*+,;=%]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<TextLink> links;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QString found = m.captured(0);
        // Trailing punctuation and brackets belong to the sentence, and "[" starts a sticker token.
        const qsizetype bracket = found.indexOf(QLatin1Char('['));
        if (bracket > 0) found.truncate(bracket);
        while (!found.isEmpty() && QStringLiteral(".,;:!?)]'").contains(found.back())) found.chop(1);
        if (found.size() <= 4) continue;
        QString address = found;
        if (address.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) address.prepend(QStringLiteral("http://"));
        if (!isOpenableAddress(address)) continue;
        links.append({int(m.capturedStart(0)), int(found.size()), address});
    }
    return links;
}

// Asked when a link is detected and again when it is tapped, so both follow one rule. An http
// address without a host is refused as well.
bool MessageTextDocument::isOpenableAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
           !url.host().isEmpty();
}

void MessageTextDocument::fill(QTextDocument* document, const QString& text, const QFont& font,
                               const QColor& linkColor, bool stickers) {
    if (!document) return;
    ++g_fills;
    // Every step below would lay the whole text out again: with a null page size the layout
    // waits, and putting the page size back lays the filled document out once.
    const QSizeF page = document->pageSize();
    // A document that arrives with a null page size also leaves with one; refill() relies on this
    // to keep it unlaid.
    const bool suspend = !page.isNull();
    if (suspend) document->setPageSize(QSizeF(0, 0));
    document->setDocumentMargin(0);
    document->setDefaultFont(font);
    document->setPlainText(text);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // Link positions are counted in the raw text, so links are marked before sticker tokens become
    // pictures and shift what follows them. Setting the plain text comes earlier still, as it
    // replaces the content the formats sit on.
    for (const TextLink& link : detectLinks(text)) {
        cursor.setPosition(link.start);
        cursor.setPosition(link.start + link.length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorHref(link.address);
        format.setFontUnderline(true);
        if (linkColor.isValid()) format.setForeground(linkColor);
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
    if (stickers) StickerDataManager::sharedInstance().replaceEmojiForDocument(document, font);
    if (suspend) document->setPageSize(page);
}

void MessageTextDocument::setTextDocument(QQuickTextDocument* document) {
    if (quickDocument_ == document) return;
    quickDocument_ = document;
    refill();
    emit changed();
}

void MessageTextDocument::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    refill();
    emit changed();
}

void MessageTextDocument::setFont(const QFont& font) {
    if (font_ == font) return;
    font_ = font;
    refill();
    emit changed();
}

void MessageTextDocument::setLinkColor(const QColor& color) {
    if (linkColor_ == color) return;
    linkColor_ = color;
    refill();
    emit changed();
}

// The pointer to the quick document is guarded: once that object is destroyed, this falls back to
// the own document instead of a dangling one.
QTextDocument* MessageTextDocument::document() const {
    return quickDocument_ ? quickDocument_->textDocument() : own_.get();
}

void MessageTextDocument::refill(bool ownerPending) {
    if (building_) return;
    QTextDocument* doc = document();
    // A text item still being made lays its document out when it completes, at its width; until
    // then the document waits unlaid (a null page size), so that is its only layout.
    auto* owner = quickDocument_ ? qobject_cast<QQuickItem*>(quickDocument_->parent()) : nullptr;
    // An owner without a width is left out, and its document is laid out by fill() as usual.
    if (ownerPending && doc && owner && owner->width() > 0) doc->setPageSize(QSizeF(0, 0));
    fill(doc, text_, font_, linkColor_);
    ++revision_;
    // Whatever reads the laid-out document (a line's height) follows each new layout.
    if (quickDocument_ && doc && doc != watched_) {
        disconnect(layoutWatch_);
        // The old connection is replaced only when the document differs; connecting on each refill
        // would raise the revision several times for one layout.
        watched_ = doc;
        layoutWatch_ = connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
            ++revision_;
            emit changed();
        });
    }
}

void MessageTextDocument::componentComplete() {
    // Cleared first, because refill() returns at once while it is set.
    building_ = false;
    // Declared inside its text item, this completes before the item does.
    const bool insideOwner = quickDocument_ && parent() && parent() == quickDocument_->parent();
    refill(insideOwner);
    emit changed();
}

int MessageTextDocument::linkCount() const { return int(detectLinks(text_).size()); }

QString MessageTextDocument::linkAt(int position) const {
    QTextDocument* doc = document();
    if (!doc || position < 0 || position >= doc->characterCount()) return QString();
    QTextCursor cursor(doc);
    cursor.setPosition(position);
    // The format of the character after the position.
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    // charFormat() tells of the character before the cursor, hence the step forward: for position
    // 4 the cursor ends at 5 and the format is that of character 4.
    const QTextCharFormat format = cursor.charFormat();
    if (!format.isAnchor()) return QString();
    const QString address = format.anchorHref();
    return isOpenableAddress(address) ? address : QString();
}

QString MessageTextDocument::copyText() const { return StickerDataManager::stringFromDocument(document()); }

void MessageTextDocument::copy() const {
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(copyText());
}

}  // namespace chat
