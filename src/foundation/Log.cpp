#include "foundation/Log.h"

#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace Log {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

Sink& sinkRef() {
    static Sink s;
    return s;
}

std::atomic<bool> g_enabled{true};

const QString kMask = QStringLiteral("******");

// The masker reads the text in one pass per form, left to right, and never goes back further
// than the key it is reading, so its time is linear in the text's length.

bool isAsciiSpace(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');  // \t \n \v \f \r
}
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool isKeyStart(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}
bool isWordChar(QChar c) { return isKeyStart(c) || isDigit(c); }
bool isKeyChar(QChar c) { return isWordChar(c) || c.unicode() == '-'; }
bool isNumberChar(QChar c) {
    const char16_t u = c.unicode();
    return isDigit(c) || u == '.' || u == 'e' || u == 'E' || u == '+' || u == '-';
}
// Where an unquoted value of the assignment form ends.
bool isValueStop(QChar c) {
    switch (c.unicode()) {
        case ',': case ';': case '&': case '}': case ')': case ' ': case '\t': case '\r': case '\n': case '"':
            return true;
        default:
            return false;
    }
}

qsizetype skipSpaces(QStringView text, qsizetype i) {
    while (i < text.size() && isAsciiSpace(text[i])) ++i;
    return i;
}

QString maskedValue(QChar first) {
    if (first == QLatin1Char('"')) return QLatin1Char('"') + kMask + QLatin1Char('"');
    return kMask;
}

// Finds where JSON string values end. A value runs from its opening quote to the next quote
// that no backslash escapes; a backslash before a line feed or at the end breaks it off.
// A later value whose opening quote lies inside the last one scanned was an escaped quote of
// that scan, so it ends where that one ended: every character is scanned once.
class QuotedValueEnds {
public:
    struct End {
        qsizetype stop;  // the closing quote, or where the value broke off
        bool closed;
    };
    End find(QStringView text, qsizetype open) {
        if (open > from_ && open < last_.stop) return last_;
        from_ = open;
        const qsizetype n = text.size();
        qsizetype p = open + 1;
        while (p < n) {
            const char16_t u = text[p].unicode();
            if (u == '"') return last_ = End{p, true};
            if (u == '\\') {
                if (p + 1 >= n || text[p + 1].unicode() == '\n') return last_ = End{p, false};
                p += 2;
            } else {
                ++p;
            }
        }
        return last_ = End{n, false};
    }

private:
    qsizetype from_ = -1;
    End last_{-1, false};
};

// "key": "value" and "key": 123 in JSON text. A secret value that breaks off (a text cut for the
// log) is masked up to where it breaks off.
QString maskJsonPairs(const QString& text) {
    const QStringView t(text);
    const qsizetype n = t.size();
    QString out;
    qsizetype last = 0;
    QuotedValueEnds quoted;
    qsizetype i = t.indexOf(QLatin1Char('"'));
    while (i >= 0 && i < n) {
        const qsizetype next = i + 1;
        qsizetype k = i + 1;
        qsizetype valueStart = -1;
        qsizetype valueEnd = -1;
        bool brokenOff = false;
        if (k < n && isKeyStart(t[k])) {
            while (k < n && isKeyChar(t[k])) ++k;
            const qsizetype keyEnd = k;
            if (k < n && t[k] == QLatin1Char('"')) {
                k = skipSpaces(t, k + 1);
                if (k < n && t[k] == QLatin1Char(':')) {
                    k = skipSpaces(t, k + 1);
                    if (k < n && t[k] == QLatin1Char('"')) {
                        const QuotedValueEnds::End end = quoted.find(t, k);
                        valueStart = k;
                        valueEnd = end.closed ? end.stop + 1 : end.stop;
                        brokenOff = !end.closed;
                    } else if (k < n) {
                        const qsizetype numberStart = k;
                        if (t[k] == QLatin1Char('-')) ++k;
                        if (k < n && isDigit(t[k])) {
                            while (k < n && isNumberChar(t[k])) ++k;
                            valueStart = numberStart;
                            valueEnd = k;
                        }
                    }
                }
            }
            if (valueStart >= 0) {
                const bool secret = isSecretKey(text.mid(i + 1, keyEnd - i - 1));
                if (secret) {
                    out += t.mid(last, valueStart - last);
                    out += maskedValue(t[valueStart]);
                    last = valueEnd;
                }
                // A value that breaks off is no pair; only a secret one is masked.
                if (secret || !brokenOff) {
                    i = t.indexOf(QLatin1Char('"'), valueEnd);
                    continue;
                }
            }
        }
        i = t.indexOf(QLatin1Char('"'), next);
    }
    if (last == 0) return text;
    out += t.mid(last);
    return out;
}

// key = "value", key=value, key: value (description forms, query strings, headers). A key is a
// run of letters, digits, "_" and "-" from its first letter or "_" that follows no letter, digit
// or "_", followed by blanks and "=" or ":". Only a secret key's value is masked, so that a
// non-secret pair never swallows the text after it.
QString maskAssignments(const QString& text) {
    const QStringView t(text);
    const qsizetype n = t.size();
    QString out;
    qsizetype last = 0;
    qsizetype i = 0;
    while (i < n) {
        if (!isKeyChar(t[i])) {
            ++i;
            continue;
        }
        qsizetype runEnd = i;
        while (runEnd < n && isKeyChar(t[runEnd])) ++runEnd;
        qsizetype keyStart = -1;
        for (qsizetype p = i; p < runEnd; ++p) {
            if (isKeyStart(t[p]) && (p == 0 || !isWordChar(t[p - 1]))) {
                keyStart = p;
                break;
            }
        }
        const qsizetype sep = skipSpaces(t, runEnd);
        if (keyStart < 0 || sep >= n || (t[sep] != QLatin1Char('=') && t[sep] != QLatin1Char(':'))) {
            i = runEnd;
            continue;
        }
        const qsizetype valueStart = skipSpaces(t, sep + 1);
        i = valueStart;
        if (valueStart >= n || !isSecretKey(text.mid(keyStart, runEnd - keyStart))) continue;
        qsizetype valueEnd = valueStart;
        if (t[valueStart] == QLatin1Char('"')) {
            valueEnd = valueStart + 1;
            while (valueEnd < n && t[valueEnd] != QLatin1Char('"'))
                valueEnd += t[valueEnd] == QLatin1Char('\\') ? 2 : 1;
            valueEnd = std::min(valueEnd + 1, n);
        } else {
            while (valueEnd < n && !isValueStop(t[valueEnd])) ++valueEnd;
        }
        if (valueEnd == valueStart) continue;
        out += t.mid(last, valueStart - last);
        out += maskedValue(t[valueStart]);
        last = valueEnd;
        i = valueEnd;
    }
    if (last == 0) return text;
    out += t.mid(last);
    return out;
}

// Card numbers: 16 to 19 digits, optionally grouped by blanks or hyphens, not part of a longer
// number. Digits that go on with a hyphen and a letter are a message fingerprint
// ("<time>-<sender>-iOS<n>"), which is no secret. Each try is bounded (19 groups at most), so a
// global match is linear.
const QRegularExpression& cardNumberRe() {
    static const QRegularExpression re(
        QStringLiteral(R"re((?<![0-9])(?:[0-9][ \-]?){15,18}[0-9](?![0-9])(?!-[A-Za-z]))re"));
    return re;
}

}  // namespace

bool isSecretKey(const QString& key) {
    if (key.size() < 3) return false;  // shorter than any secret part
    QString k = key.toLower();
    k.remove(QLatin1Char('_'));
    k.remove(QLatin1Char('-'));
    static const char* const kParts[] = {"token",  "password", "passwd",  "pwd",        "psw",
                                         "cardno", "cardnum",  "bankcard", "signingkey", "cipheriv",
                                         "uploadpathkey"};
    for (const char* p : kParts) {
        if (k.contains(QLatin1String(p))) return true;
    }
    return false;
}

QString maskSecrets(const QString& text) {
    QString out = maskJsonPairs(text);
    out = maskAssignments(out);
    out.replace(cardNumberRe(), kMask);
    return out;
}

namespace {

// How far a cut backs off over digits, blanks and hyphens: a card number of 19 digits in groups.
constexpr qsizetype kCardSpan = 40;

bool isCardChar(char16_t u) { return (u >= '0' && u <= '9') || u == ' ' || u == '-'; }

// The cut moved back to before a run of digits that goes on past it.
template <class At>
qsizetype backOffDigits(qsizetype cut, qsizetype size, At at) {
    if (cut >= size || !isCardChar(at(cut))) return cut;
    qsizetype c = cut;
    while (c > 0 && cut - c < kCardSpan && isCardChar(at(c - 1))) --c;
    return c;
}

}  // namespace

QString excerpt(const QString& text, qsizetype maxChars) {
    if (maxChars < 0 || text.size() <= maxChars) return text;
    qsizetype cut = backOffDigits(maxChars, text.size(), [&text](qsizetype i) { return text.at(i).unicode(); });
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QStringLiteral("…(%1 chars)").arg(text.size());
}

QString excerpt(const QByteArray& utf8, qsizetype maxBytes) {
    if (maxBytes < 0 || utf8.size() <= maxBytes) return QString::fromUtf8(utf8);
    qsizetype cut = maxBytes;
    // Back to the first byte of a character.
    while (cut > 0 && (static_cast<unsigned char>(utf8.at(cut)) & 0xC0) == 0x80) --cut;
    cut = backOffDigits(cut, utf8.size(), [&utf8](qsizetype i) { return char16_t(static_cast<unsigned char>(utf8.at(i))); });
    return QString::fromUtf8(utf8.constData(), cut) + QStringLiteral("…(%1 bytes)").arg(utf8.size());
}

void write(const char* function, int line, const QString& text) {
    if (!g_enabled.load(std::memory_order_relaxed)) return;
    const QString entry = QStringLiteral("%1 第%2行 \n %3\n\n")
                              .arg(QString::fromUtf8(function ? function : "?"))
                              .arg(line)
                              .arg(maskSecrets(text));
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (sinkRef()) {
        sinkRef()(entry);
        return;
    }
    const QByteArray bytes = entry.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void sqliteError(const char* function, int line, const QString& tag, const QString& msg, int code) {
    write(function, line,
          QStringLiteral("[sqlite-ErrorDebug-%1] errorMsg=%2, errorCode=%3").arg(tag, msg).arg(code));
}

void setSink(Sink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sinkRef() = std::move(sink);
}

void setEnabled(bool enabled) { g_enabled.store(enabled, std::memory_order_relaxed); }

}  // namespace Log
