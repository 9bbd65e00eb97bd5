#pragma once
// The application's own language and the localized-string lookup.
//
// Every user-visible text is looked up with its Chinese text as the key: mlxTr("确定").
// The answer comes from the string table of the language the user chose inside the application
// (user default "CLUserLanguageKey"), else of the device's first preferred language. The tables
// are JSON objects (key -> text) in the resources: ":/i18n/<code>.json" for "zh-Hans", "en",
// "id" and "vi". A key that the table lacks comes back as the key itself, the Chinese text.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class MLXLanguageManager {
public:
    // A non-empty code is stored under "CLUserLanguageKey" and, as a one-element list, under
    // "AppleLanguages"; an empty code does what resetSystemLanguage() does.
    static void setUserLanguage(const QString& code);
    // The stored code, or a null text when the application follows the device.
    static QString userLanguage();
    // Removes both keys: the application follows the device's language again.
    static void resetSystemLanguage();
};

// Which language is in force (the bundle category of the original client).
class MLXLanguage {
public:
    // userLanguage() when set, else the first of the device's preferred languages.
    static QString currentLanguage();
    // True when currentLanguage() begins with "zh-Hans".
    static bool isChineseLanguage();
    // The device's preferred languages ("en-US", "zh-Hans-CN", ...), first preferred first.
    static QStringList systemPreferredLanguages();
    // Replaces the device's list (empty list restores the real one). For tests.
    static void setSystemPreferredLanguagesForTesting(const QStringList& languages);
    // The codes that have a string table.
    static QStringList availableLanguages();
};

class MLXBundle {
public:
    // The text for the key in the language in force; a missing key gives value when that is
    // non-empty, else the key. The table name is accepted for the original call form; only the
    // default table exists.
    static QString localizedStringForKey(const QString& key, const QString& value = QString(),
                                         const QString& table = QString());
    // The table code of the language in force ("zh-Hans" for every code beginning with it), or
    // empty when no table exists for that exact code (the standard lookup answers then).
    static QString mlx_mainBundle();
    // The code of the table that answers lookups right now (after the fallback); empty means the
    // keys themselves (the development language, Chinese).
    static QString effectiveTable();
    // The raw table of one code ("zh-Hans", "en", ...); empty when there is none.
    static QVariantMap table(const QString& code);
};

// The lookup in its short form, for every user-visible text in C++.
inline QString mlxTr(const QString& key) { return MLXBundle::localizedStringForKey(key); }

// Marks a Chinese text that is a lookup key used later (kept in a list, compared with a server
// message, ...). Expands to the text itself.
#define MLX_KEY(text) text

// Tells interested parties (the QML side) that the language changed, so that texts are looked up
// again. Lives on the main thread.
class LanguageNotifier : public QObject {
    Q_OBJECT
public:
    static LanguageNotifier* instance();

signals:
    void languageChanged();
};
