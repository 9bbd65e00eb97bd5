#pragma once
// The six digits of a pay password while they are typed, held only here (never in a view's text
// field): digits in, one out, cleared and wiped. The digit-entry view (SafetyPswView.qml) shows
// only how many there are. Used by every screen that asks for the pay password.

#include <QString>

namespace wallet {

class PinEntry {
public:
    static constexpr int kLength = 6;

    PinEntry() = default;
    ~PinEntry() { clear(); }
    PinEntry(const PinEntry&) = delete;
    PinEntry& operator=(const PinEntry&) = delete;

    // Takes one digit while fewer than six stand; false (nothing changes) otherwise.
    bool append(const QString& digit) {
        if (digit.size() != 1 || !digit.at(0).isDigit() || digit.at(0).unicode() > '9' || full()) return false;
        text_.append(digit);
        return true;
    }
    bool backspace() {
        if (text_.isEmpty()) return false;
        text_[text_.size() - 1] = QLatin1Char('0');
        text_.chop(1);
        return true;
    }
    void clear() {
        text_.fill(QLatin1Char('0'));
        text_.clear();
    }
    int length() const { return int(text_.size()); }
    bool full() const { return text_.size() >= kLength; }
    // A copy of the digits (the caller wipes it once sent).
    QString text() const {
        QString copy = text_;
        copy.detach();
        return copy;
    }

private:
    QString text_;
};

}  // namespace wallet
