/*
 * Holds the rules of the send form without any screen: filters for each field while typing, the
 * labels, and send(), which checks everything and builds the order. send() stops at the first
 * failed check, so the order of checks decides which warning appears. Texts are returned as lookup
 * keys for the caller to translate.
 */
#include "wallet/redpacket/RedPacketForm.h"

#include "foundation/MLXLanguageManager.h"

#include "foundation/Money.h"

#include <QRegularExpression>

namespace wallet {

bool RedPacketForm::amountAccepts(const QString& text) {
    // Accepts unfinished input such as "", "0." or "5.", and up to "99999.99"; it refuses "05",
    // ".5" and "100000".
    static const QRegularExpression form(
        QStringLiteral("^(?:(?:0|0[.][0-9]{0,2})|(?:[1-9][0-9]{0,4}(?:[.][0-9]{0,2})?))?$"));
    return form.match(text).hasMatch();
}

bool RedPacketForm::countAccepts(const QString& inserted) {
    // Compares with ASCII digits because QChar::isDigit() would also take other scripts' digits.
    // Empty text passes here and is caught in send().
    for (const QChar c : inserted)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// size() counts UTF-16 units, so an emoji outside the basic plane uses up two.
bool RedPacketForm::greetingAccepts(const QString& text) { return text.size() <= kMaxGreeting; }

QString RedPacketForm::hint(bool group, Kind kind) {
    return group && kind == Kind::Normal ? QStringLiteral(MLX_KEY("小伙伴领取的金额相同")) : QStringLiteral(MLX_KEY("小伙伴领取的金额随机"));
}

QString RedPacketForm::amountLabel(bool group, Kind kind) {
    return group && kind == Kind::Normal ? QStringLiteral(MLX_KEY("单个红包")) : QStringLiteral(MLX_KEY("总金额"));
}

RedPacketForm::Outcome RedPacketForm::send(bool group, Kind kind, const QString& amount, const QString& count,
                                           const QString& greeting, const QString& toId, bool hasPayPassword,
                                           const QString& defaultGreeting) {
    Outcome out;
    const qint64 cents = Money::parse(amount).value_or(0);
    if (cents <= 0) return {Check::EnterAmount, QStringLiteral(MLX_KEY("请输入金额")), std::nullopt};
    if (group && count.isEmpty()) return {Check::EnterCount, QStringLiteral(MLX_KEY("请输入红包个数")), std::nullopt};
    // More than four characters go straight to out of range without conversion: "12345" is
    // refused, and so is "00005", while "0005" is 5.
    const qint64 n = group ? (count.size() > 4 ? kMaxCount + 1 : count.toLongLong()) : 1;
    if (n < 1 || n > kMaxCount) return {Check::CountRange, QStringLiteral(MLX_KEY("红包个数须在1到100之间")), std::nullopt};

    RedPackOrder order;
    order.toId = toId;
    order.count = int(n);
    if (!group) {
        order.type = 1;
        order.totalCents = cents;
    } else if (kind == Kind::Normal) {
        // The typed amount is each packet's; the total is exact in 64-bit cents.
        order.type = 3;
        order.totalCents = *Money::times(cents, n);
    } else {
        order.type = kind == Kind::Lucky ? 2 : 4;
        order.totalCents = cents;
        // Each share needs at least one cent: 0.05 for 6 people fails (5 < 6), 0.06 passes.
        if (cents < n) return {Check::ShareTooSmall, QStringLiteral(MLX_KEY("单个红包金额不可低于0.01元")), std::nullopt};
    }
    // Comes after the form checks, so the user is sent to set a password only once the form is
    // valid.
    if (!hasPayPassword) return {Check::SetPayPassword, QString(), std::nullopt};
    const QString trimmed = greeting.trimmed();
    order.description = trimmed.isEmpty() ? defaultGreeting : trimmed;
    out.order = order;
    return out;
}

}  // namespace wallet
