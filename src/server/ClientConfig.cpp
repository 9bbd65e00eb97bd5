/*
 * Reads the key=value configuration, checks the values against a table of rules and keeps the
 * accepted result as one process-wide copy. loadAndInstall() goes through load() and parse() to
 * install(), and a failure on the way leaves the installed configuration as it was. parse()
 * changes no shared state; the installed copy and its flag are guarded by one mutex.
 */
#include "server/ClientConfig.h"

#include "foundation/AppPaths.h"
#include "foundation/QX_DES3.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QUrl>
#include <functional>
#include <vector>

namespace {

QMutex g_mutex;
ClientConfig g_config;
bool g_installed = false;

// Compares with ASCII ranges, so digits and letters of other scripts are refused, which QChar's
// own tests would accept.
bool ofForm(const QString& s, int length, bool digitsOnly) {
    if (s.size() != length) return false;
    for (QChar c : s) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!(digit || (!digitsOnly && letter))) return false;
    }
    return true;
}

// QUrl lower-cases the scheme, so an upper-case "HTTPS" passes too. The host test refuses a text
// that has a scheme but nothing to connect to.
bool isHttpUrl(const QString& s) {
    const QUrl u(s, QUrl::StrictMode);
    return u.isValid() && (u.scheme() == u"http" || u.scheme() == u"https") && !u.host().isEmpty();
}

// One accepted key. The member pointer lets parse() store and re-read the value without a branch
// per key; the expected text goes into the error message and must be kept in step with check.
struct KeyRule {
    const char* key;
    QString ClientConfig::*field;
    bool required;
    const char* expected;
    std::function<bool(const QString&)> check;
};

// The order shows in the messages: the first entry here that is missing or malformed is the one
// reported.
const std::vector<KeyRule>& rules() {
    static const std::vector<KeyRule> r{
        {"signingKey", &ClientConfig::signingKey, true, "32 letters and digits",
         [](const QString& v) { return ofForm(v, 32, false); }},
        {"cipherIv", &ClientConfig::cipherIv, true, "8 digits", [](const QString& v) { return ofForm(v, 8, true); }},
        {"uploadPathKey1", &ClientConfig::uploadPathKey1, true, "18 letters and digits",
         [](const QString& v) { return ofForm(v, 18, false); }},
        {"uploadPathKey2", &ClientConfig::uploadPathKey2, true, "18 letters and digits",
         [](const QString& v) { return ofForm(v, 18, false); }},
        {"uploadToken", &ClientConfig::uploadToken, true, "15 digits",
         [](const QString& v) { return ofForm(v, 15, true); }},
        {"routeFileUrl", &ClientConfig::routeFileUrl, true, "an http or https address", isHttpUrl},
        {"avatarBaseUrl", &ClientConfig::avatarBaseUrl, true, "an http or https address", isHttpUrl},
        {"defaultServerList", &ClientConfig::defaultServerList, false, "the path of a readable file",
         [](const QString& v) { return QFileInfo(v).isFile() && QFileInfo(v).isReadable(); }},
    };
    return r;
}

ClientConfig::LoadResult failure(const QString& fileName, const QString& what) {
    // Both texts go in by one arg() call, so a "%2" inside the file name is not taken for a
    // placeholder.
    return {std::nullopt, QStringLiteral("configuration file %1: %2").arg(fileName, what)};
}

}  // namespace

// Works in two passes and stops at the first error: the lines are read into cfg, then the rules
// are gone through, which also finds required keys that no line gave.
ClientConfig::LoadResult ClientConfig::parse(const QByteArray& text, const QString& baseDir, const QString& fileName) {
    ClientConfig cfg;
    QSet<QString> seen;
    bool inEstate = false;
    bool sawEstate = false;
    // Editors may add a byte-order mark and CR LF line ends; both are fine.
    const QList<QByteArray> lines = (text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i)).trimmed();
        const int lineNo = i + 1;
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                return failure(fileName, QStringLiteral("line %1 is not a section header").arg(lineNo));
            const QString section = line.mid(1, line.size() - 2).trimmed();
            if (section != u"estate")
                return failure(fileName, QStringLiteral("line %1: unknown section [%2]").arg(lineNo).arg(section));
            if (sawEstate) return failure(fileName, QStringLiteral("line %1: section [estate] repeated").arg(lineNo));
            // inEstate stays true to the end of the text, since any further section header is an
            // error.
            inEstate = sawEstate = true;
            continue;
        }
        // The first equals sign splits the line, so "k=a=b" gives the key k and the value a=b.
        // Index -1 means no sign and 0 an empty key; both are refused.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) return failure(fileName, QStringLiteral("line %1 is not key=value").arg(lineNo));
        if (!inEstate) return failure(fileName, QStringLiteral("line %1 is outside the section [estate]").arg(lineNo));
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // Takes off one pair of quotes and keeps blanks inside them. The size test stops a lone
        // quote from counting as both ends.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) value = value.mid(1, value.size() - 2);
        const KeyRule* rule = nullptr;
        for (const KeyRule& r : rules())
            if (key == QLatin1String(r.key)) rule = &r;
        if (!rule) return failure(fileName, QStringLiteral("line %1: unknown key \"%2\"").arg(lineNo).arg(key));
        if (seen.contains(key)) return failure(fileName, QStringLiteral("key \"%1\" given twice").arg(key));
        seen.insert(key);
        // An empty value stays empty, as absoluteFilePath() would turn it into baseDir itself.
        // With baseDir /data, list.json becomes /data/list.json.
        if (rule->field == &ClientConfig::defaultServerList && !value.isEmpty())
            value = QDir(baseDir).absoluteFilePath(value);
        cfg.*(rule->field) = value;
    }
    if (!sawEstate) return failure(fileName, QStringLiteral("the section [estate] is missing"));
    for (const KeyRule& r : rules()) {
        const QString key = QLatin1String(r.key);
        const QString& v = cfg.*(r.field);
        // A key given with an empty value counts as missing; an optional key passes unchecked in
        // both cases.
        if (!seen.contains(key) || v.isEmpty()) {
            if (r.required) return failure(fileName, QStringLiteral("key \"%1\" is missing").arg(key));
            continue;
        }
        // The value itself is a secret for most keys: name the key and the expected form only.
        if (!r.check(v)) return failure(fileName, QStringLiteral("key \"%1\" must be %2").arg(key, QLatin1String(r.expected)));
    }
    return {cfg, QString()};
}

ClientConfig::LoadResult ClientConfig::load(const QString& path) {
    QFile f(path);
    if (!f.exists()) return failure(path, QStringLiteral("not found"));
    if (!f.open(QIODevice::ReadOnly)) return failure(path, QStringLiteral("cannot be read (%1)").arg(f.errorString()));
    return parse(f.readAll(), QFileInfo(path).absolutePath(), path);
}

ClientConfig::LoadResult ClientConfig::loadAndInstall() {
    LoadResult r = load(AppPaths::configFile());
    if (r.config) install(*r.config);
    return r;
}

// Takes the values as they are; their form is checked in parse().
void ClientConfig::install(const ClientConfig& config) {
    {
        QMutexLocker lock(&g_mutex);
        g_config = config;
        g_installed = true;
    }
    // Called after the lock is released, so g_mutex is not held while the cipher is set up.
    QX_DES3::configure(config.signingKey, config.cipherIv);
}

// Returns a copy made under the lock, so a later install() does not change what the caller holds.
ClientConfig ClientConfig::current() {
    QMutexLocker lock(&g_mutex);
    return g_config;
}

bool ClientConfig::isInstalled() {
    QMutexLocker lock(&g_mutex);
    return g_installed;
}
