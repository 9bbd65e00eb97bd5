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

Level levelFromEnvironment() {
    return qEnvironmentVariable("IMCLIENT_LOG_LEVEL").trimmed().compare(QLatin1String("debug"), Qt::CaseInsensitive) == 0
               ? Level::Debug
               : Level::Info;
}
std::atomic<int>& levelRef() {
    static std::atomic<int> l{int(levelFromEnvironment())};
    return l;
}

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
        if (k < n && isWordChar(t[k])) {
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

// Length of the run of backslashes that ends just before position i.
qsizetype backslashesBefore(QStringView t, qsizetype i) {
    qsizetype b = 0;
    while (i - b - 1 >= 0 && t[i - b - 1] == QLatin1Char('\\')) ++b;
    return b;
}

// True when t holds, at i, exactly `depth` backslashes and a quote.
bool escapedQuoteAt(QStringView t, qsizetype i, qsizetype depth) {
    if (i + depth >= t.size()) return false;
    for (qsizetype p = i; p < i + depth; ++p)
        if (t[p] != QLatin1Char('\\')) return false;
    return t[i + depth] == QLatin1Char('"') && (i == 0 || t[i - 1] != QLatin1Char('\\'));
}

// \"key\": \"value\" and \"key\": 123: JSON written as a text inside other JSON (once or more
// deeply escaped). A value ends at the first quote with no more backslashes before it than its
// opening quote had, or where it breaks off; only secret values are masked, and the search goes
// on after each masked value, so every character is read a bounded number of times.
QString maskEscapedJsonPairs(const QString& text) {
    const QStringView t(text);
    const qsizetype n = t.size();
    QString out;
    qsizetype last = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype q = t.indexOf(QStringLiteral("\\\""), from);
        if (q < 0) break;
        const qsizetype quote = q + 1;  // the quote itself
        from = quote + 1;
        const qsizetype depth = backslashesBefore(t, quote);
        qsizetype k = quote + 1;
        if (k >= n || !isWordChar(t[k])) continue;
        const qsizetype keyStart = k;
        while (k < n && isKeyChar(t[k])) ++k;
        const qsizetype keyEnd = k;
        if (!escapedQuoteAt(t, k, depth)) continue;
        k = skipSpaces(t, k + depth + 1);
        if (k >= n || t[k] != QLatin1Char(':')) continue;
        k = skipSpaces(t, k + 1);
        if (!isSecretKey(text.mid(keyStart, keyEnd - keyStart))) continue;
        qsizetype valueStart = -1;
        qsizetype valueEnd = -1;
        if (escapedQuoteAt(t, k, depth)) {
            valueStart = k;
            qsizetype p = k + depth + 1;
            while (p < n && t[p] != QLatin1Char('\n')) {
                if (t[p] == QLatin1Char('"') && backslashesBefore(t, p) <= depth) break;
                ++p;
            }
            valueEnd = p < n && t[p] == QLatin1Char('"') ? p + 1 : p;
        } else if (k < n && (isDigit(t[k]) || t[k] == QLatin1Char('-'))) {
            valueStart = k;
            qsizetype p = k + 1;
            while (p < n && isNumberChar(t[p])) ++p;
            valueEnd = p;
        }
        if (valueStart < 0) continue;
        out += t.mid(last, valueStart - last);
        const QString quoteMark = QString(depth, QLatin1Char('\\')) + QLatin1Char('"');
        out += t[valueStart] == QLatin1Char('\\') ? quoteMark + kMask + quoteMark : kMask;
        last = valueEnd;
        from = std::max(from, valueEnd);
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
        // The key begins at the first letter or "_" that follows no letter or "_": digits before
        // it are glued on ("9token=..."), not part of the key.
        qsizetype keyStart = -1;
        for (qsizetype p = i; p < runEnd; ++p) {
            if (isKeyStart(t[p]) && (p == 0 || !isKeyStart(t[p - 1]))) {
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
                                         "uploadpathkey", "payaddress"};  // the top-up address carries its key
    for (const char* p : kParts) {
        if (k.contains(QLatin1String(p))) return true;
    }
    return false;
}

bool isIdKey(const QString& key) {
    QString k = key.toLower();
    k.remove(QLatin1Char('_'));
    k.remove(QLatin1Char('-'));
    if (k.contains(QLatin1String("card"))) return false;
    if (k == u"fid" || k == u"tid") return true;
    // "uid", "gid" and their longer forms ("gidForInit"); names ending in an id of a user, a group,
    // a conversation or a red packet.
    if (k.startsWith(QLatin1String("uid")) || k.startsWith(QLatin1String("gid"))) return true;
    static const char* const kEnds[] = {"uid",    "gid",     "userid", "groupid", "targetid", "dialogid",
                                        "friendid", "loginid", "redid", "ownerid", "lordid",   "chatid"};
    for (const char* e : kEnds)
        if (k.endsWith(QLatin1String(e))) return true;
    return false;
}

namespace {

// The key that a value starting at `start` belongs to ("gId=", "\"groupId\": \"", "uid: "), or
// an empty view when the value follows no key. Reads back a bounded distance.
QStringView keyBefore(QStringView t, qsizetype start) {
    qsizetype p = start;
    auto back = [&](auto pred, qsizetype limit) {
        qsizetype steps = 0;
        while (p > 0 && steps < limit && pred(t[p - 1])) {
            --p;
            ++steps;
        }
    };
    auto isQuoteOrEscape = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\\'); };
    back(isQuoteOrEscape, 8);
    back(isAsciiSpace, 8);
    if (p == 0 || (t[p - 1] != QLatin1Char(':') && t[p - 1] != QLatin1Char('='))) return {};
    --p;
    back(isAsciiSpace, 8);
    back(isQuoteOrEscape, 8);
    const qsizetype keyEnd = p;
    back(isKeyChar, 64);
    return t.mid(p, keyEnd - p);
}

// Card numbers are masked, except the values of id keys: a long numeric group or red-packet id
// logged after its key is an id, the same in every line.
QString maskCardNumbers(const QString& text) {
    const QStringView t(text);
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = cardNumberRe().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QStringView key = keyBefore(t, m.capturedStart());
        if (!key.isEmpty() && isIdKey(key.toString())) continue;
        out += t.mid(last, m.capturedStart() - last);
        out += kMask;
        last = m.capturedEnd();
    }
    if (last == 0) return text;
    out += t.mid(last);
    return out;
}

}  // namespace

QString maskSecrets(const QString& text) {
    QString out = maskJsonPairs(text);
    out = maskEscapedJsonPairs(out);
    out = maskAssignments(out);
    return maskCardNumbers(out);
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

Level level() { return Level(levelRef().load(std::memory_order_relaxed)); }

QString content(const QString& text) {
    if (debugEnabled()) return text;
    return QStringLiteral("<%1 chars>").arg(text.size());
}

void setLevel(Level level) { levelRef().store(int(level), std::memory_order_relaxed); }

}  // namespace Log
