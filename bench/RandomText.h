#pragma once
// Chat-like message texts for the benchmarks: a few common Chinese and English words.

#include <QString>

#include <iterator>
#include <random>

namespace benchtext {

inline const char* const kWords[] = {"hello", "好的", "meeting", "tomorrow", "明天见", "photo", "ok", "thanks", "where",
                                     "lunch", "项目", "update", "call", "me", "later", "weekend", "收到", "great"};

inline QString randomText(std::mt19937& rng) {
    std::uniform_int_distribution<int> count(2, 8);
    std::uniform_int_distribution<int> word(0, static_cast<int>(std::size(kWords)) - 1);
    QString s;
    for (int i = count(rng); i > 0; --i) {
        if (!s.isEmpty()) s += QLatin1Char(' ');
        s += QString::fromUtf8(kWords[word(rng)]);
    }
    return s;
}

}  // namespace benchtext
