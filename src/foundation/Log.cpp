#include "foundation/Log.h"

#include <QRegularExpression>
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

// "key": "value" and "key": 123 in JSON text.
const QRegularExpression& jsonPairRe() {
    static const QRegularExpression re(
        QStringLiteral(R"re("([A-Za-z_][A-Za-z0-9_\-]*)"\s*:\s*("(?:[^"\\]|\\.)*"|-?[0-9][0-9.eE+\-]*))re"));
    return re;
}

// key = "value", key=value, key: value (description forms, query strings, headers). Only the
// key and separator are matched here, so a non-secret pair never swallows the text after it.
const QRegularExpression& assignKeyRe() {
    static const QRegularExpression re(QStringLiteral(R"re(\b([A-Za-z_][A-Za-z0-9_\-]*)\s*[=:]\s*)re"));
    return re;
}

// Card numbers: 16 to 19 digits, optionally grouped by blanks or hyphens, not part of a longer number.
const QRegularExpression& cardNumberRe() {
    static const QRegularExpression re(QStringLiteral(R"re((?<![0-9])(?:[0-9][ \-]?){15,18}[0-9](?![0-9]))re"));
    return re;
}

QString maskedValue(const QString& value) {
    if (value.startsWith(QLatin1Char('"'))) return QLatin1Char('"') + kMask + QLatin1Char('"');
    return kMask;
}

// Replaces capture `valueGroup` of every match of `re` whose key (capture 1) is secret.
QString maskPairs(const QString& text, const QRegularExpression& re, int valueGroup) {
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (!isSecretKey(m.captured(1))) continue;
        out += QStringView(text).mid(last, m.capturedStart(valueGroup) - last);
        out += maskedValue(m.captured(valueGroup));
        last = m.capturedEnd(valueGroup);
    }
    if (last == 0) return text;
    out += QStringView(text).mid(last);
    return out;
}

}  // namespace

bool isSecretKey(const QString& key) {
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

namespace {

// Masks the value after every secret key of the assignment form.
QString maskAssignments(const QString& text) {
    QString out;
    qsizetype last = 0;
    qsizetype searchFrom = 0;
    for (;;) {
        const auto m = assignKeyRe().match(text, searchFrom);
        if (!m.hasMatch()) break;
        const qsizetype valueStart = m.capturedEnd(0);
        searchFrom = std::max(valueStart, m.capturedStart(0) + 1);
        if (!isSecretKey(m.captured(1)) || valueStart >= text.size()) continue;
        qsizetype valueEnd = valueStart;
        if (text.at(valueStart) == QLatin1Char('"')) {
            valueEnd = valueStart + 1;
            while (valueEnd < text.size() && text.at(valueEnd) != QLatin1Char('"')) {
                valueEnd += text.at(valueEnd) == QLatin1Char('\\') ? 2 : 1;
            }
            valueEnd = std::min(valueEnd + 1, text.size());
        } else {
            static const QString stops = QStringLiteral(",;&}) \t\r\n\"");
            while (valueEnd < text.size() && !stops.contains(text.at(valueEnd))) ++valueEnd;
        }
        if (valueEnd == valueStart) continue;
        out += QStringView(text).mid(last, valueStart - last);
        out += maskedValue(text.mid(valueStart, 1));
        last = valueEnd;
        searchFrom = valueEnd;
    }
    if (last == 0) return text;
    out += QStringView(text).mid(last);
    return out;
}

}  // namespace

QString maskSecrets(const QString& text) {
    QString out = maskPairs(text, jsonPairRe(), 2);
    out = maskAssignments(out);
    out.replace(cardNumberRe(), kMask);
    return out;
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
