/*
 * Finds the index letter of a name, using a table loaded from the resources for Han characters,
 * and gives the friend list its sections by display name.
 */
#include "contacts/pinyin/PinYin.h"

#include "foundation/MLXLanguageManager.h"

#include <QFile>
#include <QLocale>

namespace PinYin {

QByteArray table() {
    static const QByteArray letters = [] {
        QFile file(QStringLiteral(":/contacts/pinyin-first-letters.txt"));
        if (!file.open(QIODevice::ReadOnly)) return QByteArray();
        const QByteArray bytes = file.readAll();
        // A table of any other size is dropped whole, since tableLetter indexes it by offset
        // without a further bounds check.
        return bytes.size() == kTableSize ? bytes : QByteArray();
    }();
    return letters;
}

char tableLetter(char16_t unit) {
    if (unit < kFirstHan || unit > kLastHan) return 0;
    const QByteArray letters = table();
    // The offset from the first character is the index: U+4E02 reads byte 2.
    return letters.isEmpty() ? 0 : letters.at(unit - kFirstHan);
}

QString getFirstLetter(const QString& text) {
    const QString trimmed = text.trimmed();
    // A null text, not "#", marks a name without a letter; the sectioning tests isNull to leave it
    // out.
    if (trimmed.isEmpty()) return QString();
    const char16_t c = trimmed.at(0).unicode();
    if (c >= kFirstHan && c <= kLastHan) {
        const char letter = tableLetter(c);
        // Without a table, Han names still get a section, "#".
        return letter ? QString(QChar(letter)).toUpper() : QStringLiteral("#");
    }
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return QString(QChar(c)).toUpper();
    return QStringLiteral("#");
}

QCollator userCollator() {
    // "zh-Hans", "en", "id", "vi": the client's own language codes, which QLocale reads.
    const QString language = MLXLanguage::currentLanguage();
    QCollator collator(language.isEmpty() ? QLocale() : QLocale(language));
    return collator;
}

QList<Section<RosterElementEntityPtr>> arrayWithPinYinFirstLetterFormat(const QList<RosterElementEntityPtr>& rosters,
                                                                        const QCollator& collator) {
    // A null record gets a null name and so lands in no section.
    return arrayWithPinYinFirstLetterFormat(
        rosters, [](const RosterElementEntityPtr& r) { return r ? r->tempName() : QString(); }, collator);
}

}  // namespace PinYin
