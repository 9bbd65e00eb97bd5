#pragma once
// The localized-string lookup (the Chinese text is the key) as the server-access code uses it.
// The application installs the real lookup of the chosen language; until then a key is its own
// text.

#include <QString>
#include <functional>

class LocalizedText {
public:
    static QString lookup(const QString& chineseKey);
    // nullptr restores the identity lookup.
    static void setLookup(std::function<QString(const QString&)> lookup);
};
