/*
 * Turns source text into a flat list of tokens in a single pass, so that checks can match words
 * and strings without being misled by comments or spacing. tokenize() moves one index through the
 * text and keeps the line count; for an escape inside a string it hands that index to
 * unescapeAt(), which moves it on. Unfinished strings and comments simply end, without an error.
 */
#pragma once
// A lexer for QML and its JavaScript, shared by the source checks of the views: identifiers,
// strings (escapes read), numbers, single punctuation characters and line ends, each with its
// line; comments are skipped.

#include <QList>
#include <QString>

namespace qmlsource {

struct Token {
    enum Kind { Ident, String, Number, Punct, Newline };
    Kind kind;
    // For a string this is the decoded content without its quotes; the line is the one where the
    // token starts, counted from 1.
    QString text;
    int line;
};

// Reads \uXXXX, \u{X...}, \xXX and the one-character escapes of a JavaScript string.
inline QString unescapeAt(const QString& s, int& i) {
    // On entry i stands on the character after the backslash and must be inside the text; on
    // return it is past the whole escape.
    const QChar c = s[i];
    auto hex = [&](int from, int count, int* used) -> uint {
        bool ok = false;
        const uint v = s.mid(from, count).toUInt(&ok, 16);
        *used = ok ? count : 0;
        return ok ? v : 0;
    };
    if (c == QLatin1Char('u') && i + 1 < s.size() && s[i + 1] == QLatin1Char('{')) {
        const int close = int(s.indexOf(QLatin1Char('}'), i));
        if (close > 0) {
            bool ok = false;
            const char32_t v = s.mid(i + 2, close - i - 2).toUInt(&ok, 16);
            i = close + 1;
            if (ok) return QString::fromUcs4(&v, 1);
            return QString();
        }
    }
    if (c == QLatin1Char('u') || c == QLatin1Char('x')) {
        int used = 0;
        const uint v = hex(i + 1, c == QLatin1Char('u') ? 4 : 2, &used);
        // Without valid digits control falls through, and the letter u or x stands for itself.
        if (used) {
            i += 1 + used;
            return QString(QChar(char16_t(v)));
        }
    }
    ++i;
    switch (c.unicode()) {
    case 'n': return QStringLiteral("\n");
    case 't': return QStringLiteral("\t");
    default: return QString(c);
    }
}

inline QList<Token> tokenize(const QString& s) {
    QList<Token> out;
    int line = 1;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c == QLatin1Char('\n')) {
            // The old value is stored before counting, so a line end belongs to the line it
            // closes.
            out.append({Token::Newline, QStringLiteral("\n"), line++});
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('/')) {
            while (i < n && s[i] != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            int end = int(s.indexOf(QLatin1String("*/"), i + 2));
            end = end < 0 ? n : end + 2;
            // Line ends inside a block comment are counted but produce no Newline token.
            line += int(s.mid(i, end - i).count(QLatin1Char('\n')));
            i = end;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            const int startLine = line;
            QString text;
            ++i;
            while (i < n && s[i] != c) {
                if (s[i] == QLatin1Char('\\') && i + 1 < n) {
                    ++i;
                    // Counted here because unescapeAt() moves past the character.
                    if (s[i] == QLatin1Char('\n')) ++line;
                    text += unescapeAt(s, i);
                    continue;
                }
                if (s[i] == QLatin1Char('\n')) {
                    // The line end is left unread and becomes its own token; only a backtick
                    // string continues over it.
                    if (c != QLatin1Char('`')) break;
                    ++line;
                }
                text += s[i++];
            }
            if (i < n && s[i] == c) ++i;
            out.append({Token::String, text, startLine});
        } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
            int end = i;
            while (end < n && (s[end].isLetterOrNumber() || s[end] == QLatin1Char('_') || s[end] == QLatin1Char('$'))) ++end;
            out.append({Token::Ident, s.mid(i, end - i), line});
            i = end;
        } else if (c.isDigit()) {
            int end = i;
            while (end < n && (s[end].isLetterOrNumber() || s[end] == QLatin1Char('.'))) ++end;
            // Letters and dots are included, so 0xFF and 1.5 are one token each.
            out.append({Token::Number, s.mid(i, end - i), line});
            i = end;
        } else {
            out.append({Token::Punct, QString(c), line});
            ++i;
        }
    }
    return out;
}

}  // namespace qmlsource
