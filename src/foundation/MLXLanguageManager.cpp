/*
 * Answers text lookups from JSON string tables in the resources, choosing the table by the
 * language in force. A lookup first settles on a code, from the stored user choice or the device's
 * list, then reads the cached table for it; without a code the caller's fallback or the key comes
 * back. The table cache and the test override share one mutex that is not recursive, so code
 * holding it must not call a function that takes it. Language changes are stored before the
 * notifier's signal goes out.
 */
#include "foundation/MLXLanguageManager.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <mutex>

namespace {

const QString kUserLanguageKey = QStringLiteral("CLUserLanguageKey");
const QString kAppleLanguagesKey = QStringLiteral("AppleLanguages");
const QString kChinese = QStringLiteral("zh-Hans");

std::mutex& stateMutex() {
    static std::mutex m;
    return m;
}

QStringList& preferredOverride() {
    static QStringList list;
    return list;
}

// Parsed tables by code; the resources never change while the process runs. A code without a
// table is remembered as absent.
struct TableCache {
    QHash<QString, QVariantMap> tables;
    // An entry exists for each code already probed, with or without success; true implies an entry
    // in tables.
    QHash<QString, bool> present;
};

TableCache& cache() {
    static TableCache c;
    return c;
}

QString tablePath(const QString& code) { return QStringLiteral(":/i18n/%1.json").arg(code); }

// Loads (once) the table of the code; false when the resources have none.
bool loadTable(const QString& code, QVariantMap* out) {
    // A slash is refused because the code becomes part of a resource path and must stay a plain
    // file name.
    if (code.isEmpty() || code.contains(QLatin1Char('/'))) return false;
    std::lock_guard lock(stateMutex());
    TableCache& c = cache();
    auto known = c.present.constFind(code);
    if (known == c.present.cend()) {
        // The table of a language is "<code>.json" plus any "<code>.<area>.json" beside it, so that
        // each area of the application keeps its texts in its own file.
        bool ok = false;
        QVariantMap map;
        QStringList files{tablePath(code)};
        const QString partPrefix = code + QLatin1Char('.');
        // The filter strips the prefix and the five characters of ".json" and wants no dot in the
        // rest: for "en", "en.chat.json" leaves "chat" and is taken, while "en.a.b.json" leaves
        // "a.b" and is not.
        for (const QString& name : QDir(QStringLiteral(":/i18n")).entryList({partPrefix + QStringLiteral("*.json")}, QDir::Files, QDir::Name))
            if (!name.mid(partPrefix.size()).chopped(5).contains(QLatin1Char('.')))
                files.append(QStringLiteral(":/i18n/") + name);
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                if (path == files.first()) break;  // no main table: no table at all
                continue;
            }
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
            if (!doc.isObject()) {
                IMLOG(QStringLiteral("string table %1 unreadable: %2").arg(path, error.errorString()));
                continue;
            }
            const QVariantMap part = doc.object().toVariantMap();
            // Files are merged in list order, the main table first and the parts by name, so a key
            // found twice keeps the text of the later file.
            for (auto it = part.cbegin(); it != part.cend(); ++it) map.insert(it.key(), it.value());
            ok = true;
        }
        c.present.insert(code, ok);
        if (ok) c.tables.insert(code, map);
        // Looked up again because the insert may rehash and invalidate the earlier iterator.
        known = c.present.constFind(code);
    }
    if (!known.value()) return false;
    // Handed out as a copy, so the caller can read it after the lock is released.
    if (out) *out = c.tables.value(code);
    return true;
}

bool hasTable(const QString& code) { return loadTable(code, nullptr); }

// The platform's standard lookup: the first preferred language with a table, by its exact code
// or by its language part ("en-US" -> "en"); none gives the development language (the keys).
QString standardTable() {
    for (const QString& lang : MLXLanguage::systemPreferredLanguages()) {
        if (lang.startsWith(kChinese)) return kChinese;
        if (hasTable(lang)) return lang;
        // With the list "zh-Hant-TW", "en" and no table for the first, the base is "zh" and the
        // search ends there with the keys; "en" is not tried.
        const QString base = lang.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
        if (base == QLatin1String("zh")) {
            // Traditional or regional Chinese without a table of its own reads the keys.
            return QString();
        }
        if (hasTable(base)) return base;
    }
    return QString();
}

}  // namespace

void MLXLanguageManager::setUserLanguage(const QString& code) {
    if (code.isEmpty()) {
        resetSystemLanguage();
        return;
    }
    UserDefaults::setValue(kUserLanguageKey, code);
    UserDefaults::setStringList(kAppleLanguagesKey, QStringList{code});
    // Emitted after both writes, so a slot that runs at once and looks up texts already gets the
    // new language.
    emit LanguageNotifier::instance()->languageChanged();
}

QString MLXLanguageManager::userLanguage() {
    if (!UserDefaults::contains(kUserLanguageKey)) return QString();
    return UserDefaults::stringValue(kUserLanguageKey);
}

void MLXLanguageManager::resetSystemLanguage() {
    UserDefaults::remove(kUserLanguageKey);
    UserDefaults::remove(kAppleLanguagesKey);
    emit LanguageNotifier::instance()->languageChanged();
}

QString MLXLanguage::currentLanguage() {
    const QString user = MLXLanguageManager::userLanguage();
    // Null, not empty, is the mark of no stored choice.
    if (!user.isNull()) return user;
    const QStringList system = systemPreferredLanguages();
    return system.isEmpty() ? QString() : system.first();
}

bool MLXLanguage::isChineseLanguage() { return currentLanguage().startsWith(kChinese); }

QStringList MLXLanguage::systemPreferredLanguages() {
    {
        // The inner block frees the mutex before the system is asked; an empty override means the
        // real list.
        std::lock_guard lock(stateMutex());
        if (!preferredOverride().isEmpty()) return preferredOverride();
    }
    return QLocale::system().uiLanguages();
}

void MLXLanguage::setSystemPreferredLanguagesForTesting(const QStringList& languages) {
    {
        // The lock must end before the signal: a directly connected slot that looks up a text
        // takes the same mutex and would deadlock.
        std::lock_guard lock(stateMutex());
        preferredOverride() = languages;
    }
    emit LanguageNotifier::instance()->languageChanged();
}

QStringList MLXLanguage::availableLanguages() {
    return {kChinese, QStringLiteral("en"), QStringLiteral("id"), QStringLiteral("vi")};
}

QString MLXBundle::mlx_mainBundle() {
    const QString language = MLXLanguage::currentLanguage();
    if (language.isEmpty()) return QString();
    const QString code = MLXLanguage::isChineseLanguage() ? kChinese : language;
    // Only the exact code counts here. "en-US" without its own table gives an empty result, and
    // effectiveTable() then reaches "en" through the device's list if that names it.
    return hasTable(code) ? code : QString();
}

QString MLXBundle::effectiveTable() {
    const QString code = mlx_mainBundle();
    return code.isEmpty() ? standardTable() : code;
}

QVariantMap MLXBundle::table(const QString& code) {
    QVariantMap map;
    loadTable(code, &map);
    return map;
}

QString MLXBundle::localizedStringForKey(const QString& key, const QString& value, const QString& table) {
    Q_UNUSED(table);
    const QString missing = value.isEmpty() ? key : value;
    // Must run before the lock below, since finding the table takes the same mutex.
    const QString code = effectiveTable();
    if (code.isEmpty()) return missing;
    std::lock_guard lock(stateMutex());
    const QVariantMap& map = cache().tables[code];
    const auto it = map.constFind(key);
    if (it == map.cend()) return missing;
    const QString text = it->toString();
    // An entry with an empty text counts as missing, so a blank translation shows the fallback.
    return text.isEmpty() ? missing : text;
}

LanguageNotifier* LanguageNotifier::instance() {
    static LanguageNotifier* notifier = [] {
        auto* n = new LanguageNotifier;
        // The first call may come from a worker thread, so the new object is moved to the
        // application's thread; without an application object it stays where it was created.
        if (QCoreApplication::instance()) n->moveToThread(QCoreApplication::instance()->thread());
        return n;
    }();
    return notifier;
}
