#pragma once
// Index letters of names and the letter sections of the contact lists.
//
// getFirstLetter: trims white space and line breaks at both ends; nothing left gives a null text;
// otherwise the first UTF-16 unit decides: U+4E00 to U+9FA5 the upper-case initial of its pinyin
// reading (the first-letter table, resources/contacts/pinyin-first-letters.txt, made by
// scripts/gen-pinyin-table), an ASCII letter itself in upper case, anything else "#".
//
// arrayWithPinYinFirstLetterFormat: files entities by the index letter of their display name into
// sections "A" to "Z" (each only when it holds someone) and then "#"; an entity without a letter is
// in no section. Inside a section the names are sorted by the user's collation. The entities are
// the caller's own (shared pointers, neither copied nor changed).

#include "storage/RosterElementEntity.h"

#include <QCollator>
#include <QList>
#include <QString>
#include <algorithm>
#include <array>

namespace PinYin {

inline constexpr char16_t kFirstHan = 0x4E00;
inline constexpr char16_t kLastHan = 0x9FA5;
inline constexpr int kTableSize = kLastHan - kFirstHan + 1;  // 20,902

// The table's lower-case letter for a code unit from U+4E00 to U+9FA5; 0 outside that range.
char tableLetter(char16_t unit);
// The whole table (kTableSize bytes; empty only when the resource is missing).
QByteArray table();

QString getFirstLetter(const QString& text);

// A collator for the language the user chose in the client, else the device's.
QCollator userCollator();

template <class T>
struct Section {
    QString firstLetter;
    QList<T> content;
};

template <class T, class NameOf>
QList<Section<T>> arrayWithPinYinFirstLetterFormat(const QList<T>& items, NameOf nameOf,
                                                   const QCollator& collator = userCollator()) {
    QList<Section<T>> out;
    if (items.isEmpty()) return out;
    // 0 to 25: "A" to "Z"; 26: "#".
    std::array<QList<std::pair<QString, T>>, 27> buckets;
    for (const T& item : items) {
        const QString name = nameOf(item);
        const QString letter = getFirstLetter(name);
        if (letter.isNull()) continue;
        const char16_t c = letter.at(0).unicode();
        const int bucket = (c >= u'A' && c <= u'Z') ? int(c - u'A') : 26;
        buckets[bucket].append({name, item});
    }
    for (int i = 0; i < 27; ++i) {
        auto& bucket = buckets[i];
        if (bucket.isEmpty()) continue;
        std::stable_sort(bucket.begin(), bucket.end(),
                         [&collator](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
        Section<T> section;
        section.firstLetter = i < 26 ? QString(QChar(u'A' + i)) : QStringLiteral("#");
        section.content.reserve(bucket.size());
        for (const auto& entry : bucket) section.content.append(entry.second);
        out.append(std::move(section));
    }
    return out;
}

// The friends by their display name (tempName).
QList<Section<RosterElementEntityPtr>> arrayWithPinYinFirstLetterFormat(const QList<RosterElementEntityPtr>& rosters,
                                                                        const QCollator& collator = userCollator());

}  // namespace PinYin
