// log_scan LOG [SENT_TEXTS_DIR] [TEST_SOURCES]
//
// Scans the client's diagnostic entries in the log of a whole test run (ctest's LastTest.log) for
// what must never be there: a session token of the local server, a password the tests use, a card
// number, a secret key with its value unmasked, and the texts, file names and media addresses the
// tests sent (collected by the local server helper into SENT_TEXTS_DIR, support/SentTexts.h).
// Passwords are read from the test sources (TEST_SOURCES, the tests folder). Prints each finding
// with the entry's function and line, never the secret itself; exit status 1 when anything is found.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <cstdio>

namespace {

struct Entry {
    QString where;  // "function 第N行"
    QString text;
};

// The entries: a line "<function> 第<n>行 " and the text lines after it up to a blank line.
QList<Entry> entriesOf(const QString& log) {
    static const QRegularExpression header(QStringLiteral(R"(^(\S+ 第\d+行) $)"));
    QList<Entry> out;
    const QStringList lines = log.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = header.match(lines[i]);
        if (!m.hasMatch()) continue;
        Entry e{m.captured(1), {}};
        qsizetype j = i + 1;
        for (; j < lines.size() && !lines[j].isEmpty(); ++j) e.text += lines[j] + QLatin1Char('\n');
        out.append(e);
        i = j;
    }
    return out;
}

// A text worth looking for: long enough not to turn up by chance, and not an id or fingerprint
// (which tests use as texts and the log keeps).
bool worthSearching(const QString& text) {
    static const QRegularExpression plainToken(QStringLiteral(R"(^[0-9A-Za-z_:.\-]*$)"));
    return text.trimmed().size() >= 6 && !plainToken.match(text.trimmed()).hasMatch();
}

QSet<QString> sentTexts(const QString& folder) {
    QSet<QString> out;
    if (folder.isEmpty()) return out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("sent-*.txt")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.isEmpty()) continue;
            const QJsonArray a = QJsonDocument::fromJson("[" + line + "]").array();
            const QString text = a.isEmpty() ? QString() : a.first().toString();
            if (worthSearching(text)) out.insert(text);
        }
    }
    return out;
}

QSet<QString> passwordsIn(const QString& sources) {
    QSet<QString> out{QStringLiteral("demo-pass-1")};
    if (sources.isEmpty()) return out;
    static const QRegularExpression pair(
        QStringLiteral(R"re("(?:password|payPassword|pwd|newPassword|oldPassword|payPwd)"\s*,\s*"([^"\\]{4,})")re"));
    QDirIterator it(sources, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        // Words such as "secret" turn up in ordinary entries; a password has a digit or a sign.
        static const QRegularExpression notOnlyLetters(QStringLiteral(R"([^A-Za-z])"));
        for (auto m = pair.globalMatch(text); m.hasNext();) {
            const QString p = m.next().captured(1);
            if (p.size() >= 6 && notOnlyLetters.match(p).hasMatch()) out.insert(p);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: log_scan LOG [SENT_TEXTS_DIR] [TEST_SOURCES]\n");
        return 2;
    }
    QFile logFile(args.at(1));
    if (!logFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "log_scan: cannot read %s\n", qPrintable(args.at(1)));
        return 2;
    }
    const QList<Entry> entries = entriesOf(QString::fromUtf8(logFile.readAll()));
    const QSet<QString> texts = sentTexts(args.value(2));
    const QSet<QString> passwords = passwordsIn(args.value(3));

    // The local server's session tokens: 24 random bytes in hex.
    static const QRegularExpression token(QStringLiteral(R"((?<![0-9a-f])[0-9a-f]{48}(?![0-9a-f]))"));
    // Card numbers as the log's masker reads them; ids after their key are no cards.
    static const QRegularExpression card(
        QStringLiteral(R"re((?<![0-9])(?:[0-9][ \-]?){15,18}[0-9](?![0-9])(?!-[A-Za-z]))re"));
    static const QRegularExpression idKeyBefore(QStringLiteral(
        R"re((?:[Ff]id|[Tt]id|[Uu]id|g_?[Ii]d|[Gg]roup[Ii]d|[Uu]ser[Ii]d|[Ll]ogin[Ii]d|[Rr]ed[Ii]d|[Tt]arget[Ii]d)\\?"?\s*[:=]\s*\\?"?$)re"));
    // A secret key whose value is shown.
    static const QRegularExpression secretPair(QStringLiteral(
        R"re((?i)\b(?:access_?token|token|password|pay_?password|pwd)\\?"?\s*[:=]\s*\\?"?(?!\*{6})([^\s"\\,;&}*]{3,}))re"));

    int findings = 0;
    auto report = [&](const Entry& e, const char* what) {
        ++findings;
        std::printf("log_scan: %s in the entry of %s\n", what, qPrintable(e.where));
    };
    for (const Entry& e : entries) {
        if (token.match(e.text).hasMatch()) report(e, "a session token");
        for (auto m = card.globalMatch(e.text); m.hasNext();) {
            const QRegularExpressionMatch c = m.next();
            if (!idKeyBefore.match(e.text.left(c.capturedStart())).hasMatch()) {
                report(e, "a card number");
                break;
            }
        }
        if (secretPair.match(e.text).hasMatch()) report(e, "a secret key with its value");
        for (const QString& p : passwords)
            if (e.text.contains(p)) {
                report(e, "a password of the tests");
                break;
            }
        for (const QString& t : texts)
            if (e.text.contains(t)) {
                report(e, "a text the tests sent");
                break;
            }
    }
    std::printf("log_scan: %lld entries, %lld sent texts and %lld passwords looked for: %d finding(s)\n",
                static_cast<long long>(entries.size()), static_cast<long long>(texts.size()),
                static_cast<long long>(passwords.size()), findings);
    return findings == 0 ? 0 : 1;
}
