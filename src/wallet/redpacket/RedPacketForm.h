#pragma once
// The send-red-packet form without the screen: the input filters, the checks of the send button
// in their order, and the order that goes to the server (type, total in cents, count, greeting).

#include "shell/services/WalletService.h"

#include <QString>
#include <optional>

namespace wallet {

class RedPacketForm {
public:
    // The group screen's kinds, in the order of its type bar.
    enum class Kind { Password, Lucky, Normal };

    static constexpr int kMaxCount = 100;
    static constexpr int kMaxGreeting = 14;

    // Whether the field may hold the text after a change. The amount: empty, "0", "0." with up to
    // two decimals, or one to five digits without a leading zero and up to two decimals (no sign).
    static bool amountAccepts(const QString& text);
    // The count field takes only digits.
    static bool countAccepts(const QString& inserted);
    static bool greetingAccepts(const QString& text);

    // What the send button leads to, checked in this order.
    enum class Check { EnterAmount, EnterCount, CountRange, ShareTooSmall, SetPayPassword, AskPin };
    struct Outcome {
        Check check = Check::AskPin;
        QString warning;              // the toast's lookup key for the first four
        std::optional<RedPackOrder> order;  // with AskPin
    };
    // group: the group screen (else one-to-one); defaultGreeting for an empty or blank greeting.
    static Outcome send(bool group, Kind kind, const QString& amount, const QString& count, const QString& greeting,
                        const QString& toId, bool hasPayPassword, const QString& defaultGreeting);

    // The hint line and the amount field's label for a kind (lookup keys).
    static QString hint(bool group, Kind kind);
    static QString amountLabel(bool group, Kind kind);
};

}  // namespace wallet
