/*
 * Calculations behind the chat screen: how much of the loaded list is shown, which message a
 * receipt names, how the composer grows and how much one delete removes. They keep no state
 * between calls. Two of them reach beyond their arguments' values: the recording length reads a
 * file, and the emoji delete edits the document it is given.
 */
#include "chat/screen/ChatScreenRules.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace chat::rules {

double bottomMargin(double viewHeight) { return viewHeight >= kTallScreen ? kTallMargin : 0; }

double cafSeconds(const QString& cafPath) {
    QFile file(cafPath);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = file.read(256);
    // The chunk name is looked for in the first 256 bytes; a header longer than that gives 0.
    const qsizetype data = head.indexOf("data");
    if (data < 0) return 0;
    const qint64 start = data + 4 + 8 + 4;  // chunk type, chunk size, edit count
    const qint64 bytes = std::max<qint64>(0, file.size() - start);
    // Two bytes a sample at 8000 samples a second, so 48000 bytes of sound give 3.0 seconds.
    return double(bytes) / (8000.0 * 2.0);
}

int deleteForEmojiPanel(QTextDocument* document, int start, int end) {
    const int from0 = std::min(start, end);
    const int selected = std::abs(end - start);
    if (!document || (from0 == 0 && selected == 0)) return -1;
    const int count = selected > 0 ? selected : deleteLengthBefore(document->toPlainText(), from0);
    const int from = selected > 0 ? from0 : from0 - count;
    QTextCursor cursor(document);
    cursor.setPosition(from);
    cursor.setPosition(from + count, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return from;
}

bool isAtBottom(double frameHeight, double contentHeight, double offsetY, double topInset, double bottomInset) {
    return contentHeight < frameHeight || contentHeight - offsetY - (topInset + bottomInset) <= frameHeight + 0.5;
}

int windowStart(int n, int anchor) {
    if (n < kWindowSize) return 0;
    if (anchor < 0) return n - kWindowSize;
    // With 50 messages an anchor of 10 stays and 40 rows show; an anchor of 35 would leave 15, so
    // the start becomes 30.
    return n - anchor <= kWindowSize ? n - kWindowSize : anchor;
}

int indexOfFp(const ChatMessageList& all, const QString& fp) {
    for (int i = 0; i < all.size(); ++i)
        if (all[i] && all[i]->fp == fp) return i;
    return -1;
}

ChatMessagePtr newestReceived(const ChatMessageList& window, const QString& me) {
    ChatMessagePtr best;
    for (const ChatMessagePtr& m : window) {
        if (!m || m->tid != me || m->seq <= 0) continue;
        if (!best || m->seq > best->seq) best = m;
    }
    return best;
}

namespace {

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool isBaseEmoji(char32_t c) {
    return (c >= 0x2600 && c <= 0x27BF) || (c >= 0x1F300 && c <= 0x1F77F) || (c >= 0x1F900 && c <= 0x1F9FF);
}
bool isSkinTone(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }

// The code point at `i` and its length in code units.
std::pair<char32_t, int> codePointAt(const QString& s, int i) {
    if (i >= s.size()) return {0, 0};
    const QChar c = s.at(i);
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, s.at(i + 1)), 2};
    return {c.unicode(), 1};
}

// The length of an emoji pattern starting at `i`, or 0: a flag, base + skin tone, base + FE0F,
// a base alone, tried in that order.
int emojiMatchAt(const QString& s, int i) {
    const auto [first, n1] = codePointAt(s, i);
    if (n1 == 0) return 0;
    const auto [second, n2] = codePointAt(s, i + n1);
    if (isRegionalIndicator(first) && n2 > 0 && isRegionalIndicator(second)) return n1 + n2;
    if (!isBaseEmoji(first)) return 0;
    // A thumbs-up with a skin tone is 2 + 2 = 4 code units.
    if (n2 > 0 && isSkinTone(second)) return n1 + n2;
    if (n2 > 0 && second == 0xFE0F) return n1 + n2;
    return n1;
}

}  // namespace

int deleteLengthBefore(const QString& text, int at) {
    at = std::clamp(at, 0, int(text.size()));
    if (at == 0) return 0;
    for (int i = 0; i < at;) {
        // Scanning from the start settles how regional indicators pair. For two flags (8 units)
        // and the cursor at 8, the scan steps from 0 to 4, finds a match ending at 8 and returns
        // 4, so one whole flag goes.
        const int len = emojiMatchAt(text, i);
        if (len > 0 && i + len == at) return len;
        if (len > 0 && i + len < at) {
            i += len;
            continue;
        }
        if (len > 0) break;  // a match running past the cursor: none ends there
        i += codePointAt(text, i).second;
    }
    // None of the emoji patterns ends there: the whole grapheme before the cursor, so a
    // character outside the basic plane or a joined sequence never splits.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(at);
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? 1 : std::max(1, int(at - previous));
}

double composerGrowth(double oldHeight, double newHeight) {
    if (oldHeight <= 0 || newHeight <= 0) return 0;
    // From 180 to 220 the growth is 40; from 210 to 240 it is 0.
    if (oldHeight > kComposerGrowthLimit && newHeight > kComposerGrowthLimit) return 0;
    return newHeight - oldHeight;
}

}  // namespace chat::rules
