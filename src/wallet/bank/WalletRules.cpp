/*
 * Turns raw server values and typed text into the strings and decisions the wallet screens show or
 * send. The functions keep no state between calls. Most record texts pass through valueText first,
 * which flattens a JSON value to text, and money then goes through Money::parse into whole cents,
 * with a floating-point reading as the fallback for text that is not a plain amount. Input that
 * cannot be used comes back as an empty string, an empty optional or a WithdrawCheck value, so
 * callers must test for those.
 */
#include "wallet/bank/WalletRules.h"

#include "foundation/Json.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/Money.h"
#include "foundation/QX_DES3.h"
#include "foundation/ViewHelpers.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace wallet::rules {

QString balanceAmount(const QString& reply) { return reSolveDecimalsString(reply.trimmed()); }

std::optional<QString> topUpAddress(const QString& payAddress, const QString& uid, const QString& key) {
    QString address = payAddress.trimmed();
    if (address.isEmpty()) return std::nullopt;
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (!scheme.match(address).hasMatch()) address.prepend(QStringLiteral("https://"));
    // The address carries the shared key: never over plain http or any other scheme.
    if (!address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) return std::nullopt;
    // The three-argument arg() fills the places in one pass, so a percent escape inside the
    // address, such as "%20", is not mistaken for a placeholder. Chained arg() calls would lose
    // that.
    return QStringLiteral("%1&&userUid=%2&&ipaKey=%3").arg(address, uid, key);
}

// The first failing check decides the message: a bad amount is reported even when there is no card
// either. cents is written only on Ok, so a caller must not read it after another result. Amounts
// compare in cents: "99.99" is 9999, below 10000, and gives TooSmall, while "100" is 10000 and
// passes.
WithdrawCheck checkWithdrawal(const QString& amount, bool hasCard, qint64* cents) {
    const auto parsed = Money::parse(amount.trimmed());
    if (!parsed) return WithdrawCheck::BadAmount;
    if (!hasCard) return WithdrawCheck::NoCard;
    if (*parsed < kMinimumWithdrawal) return WithdrawCheck::TooSmall;
    if (cents) *cents = *parsed;
    return WithdrawCheck::Ok;
}

// The TooSmall text spells out the limit of 100, so it has to change together with
// kMinimumWithdrawal.
QString withdrawCheckMessage(WithdrawCheck check) {
    switch (check) {
    case WithdrawCheck::BadAmount: return mlxTr(QStringLiteral("请输入正确的提现金额"));
    case WithdrawCheck::NoCard: return mlxTr(QStringLiteral("请绑定银行卡"));
    case WithdrawCheck::TooSmall: return mlxTr(QStringLiteral("提现金额不能小于100元"));
    case WithdrawCheck::Ok: break;
    }
    return QString();
}

QString withUnit(const QString& amount) {
    // The unit's translation may bring its own leading space (" yuan").
    const QString unit = mlxTr(QStringLiteral("元"));
    return unit.startsWith(QLatin1Char(' ')) ? amount + unit : QStringLiteral("%1 %2").arg(amount, unit);
}

QString arrivingText(const QString& amountReceived) {
    // Two decimals from the text itself when it is a plain amount; else its numeric value.
    const auto cents = Money::parse(amountReceived.trimmed());
    // "99.5" parses to 9950 cents and is written back as "99.50" without going through a double.
    // The fallback keeps a value with more decimals readable, rounded to two.
    const QString amount = cents ? Money::format(*cents) : QString::number(Json::leadingNumber(amountReceived), 'f', 2);
    return withUnit(amount);
}

QString rateText(const QString& withdrawRate) { return withdrawRate + QLatin1Char('%'); }

QString pinDigest(const QString& pin) { return MyMD5::md5(pin); }

// The result is the number without its spaces, so use it rather than the typed text: "1234 5678
// 9012" gives "123456789012", the shortest length accepted. Other separators, such as a hyphen,
// make the number invalid.
std::optional<QString> cardNumber(const QString& typed) {
    QString digits = typed;
    digits.remove(QLatin1Char(' '));
    static const QRegularExpression form(QStringLiteral("^[0-9]{12,19}$"));
    if (!form.match(digits).hasMatch()) return std::nullopt;
    return digits;
}

QString lastFour(const QString& number) { return number.size() <= 4 ? number : number.right(4); }

QString cardLine(const QString& bankName, const QString& number) {
    return QStringLiteral("%1(%2)").arg(bankName, lastFour(number));
}

// base is joined as it stands, here and in bankIconAddress, so it must already end with its slash.
QString cardCheckAddress(const QString& base, const QString& number) {
    return base + QStringLiteral("validateAndCacheCardInfo.json?_input_charset=utf-8&cardNo=") +
           QString::fromLatin1(QUrl::toPercentEncoding(number)) + QStringLiteral("&cardBinCheck=true");
}

QString bankIconAddress(const QString& base, const QString& code) {
    return base + QStringLiteral("combo.png?d=cashier&t=") + QString::fromLatin1(QUrl::toPercentEncoding(code));
}

// The result has one entry per input, so callers can pair them by index. Times in March, March,
// February and March again, all of 2024, give "2024-03", "0", "2024-02", "0": the set remembers
// every month seen, not just the previous row's.
QStringList monthHeaders(const QStringList& orderTimes) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& time : orderTimes) {
        const QString month = time.left(7);
        if (seen.contains(month)) {
            out.append(QStringLiteral("0"));
        } else {
            seen.insert(month);
            out.append(month);
        }
    }
    return out;
}

QString billIcon(int type) {
    switch (type) {
    case 10: return QStringLiteral("glyrecharge");
    case 11: return QStringLiteral("thirdrecharge");
    case 20: return QStringLiteral("sendRedenvelope");
    case 22: return QStringLiteral("glywithdraw");
    case 23: return QStringLiteral("grabRedenveope");
    case 24: return QStringLiteral("backRedenveope");
    case 25: return QStringLiteral("selfwithdraw");
    case 26: return QStringLiteral("refuseexit");
    default: return QString();
    }
}

// Type 23 is the one billIcon maps to "grabRedenveope"; the other types keep the normal colour.
bool goldAmount(int type) { return type == 23; }

QString valueText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    // Doubles are written in fixed notation first, because the default conversion can turn a large
    // number into exponent form. 12.5 becomes "12.500000" and is then trimmed to "12.5"; anything
    // past six decimals is rounded away.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return reSolveDecimalsString(QString::number(value.toDouble(), 'f', 6));
    if (value.canConvert<QString>()) return value.toString();
    // Values with no text form, such as a nested map, count as missing.
    return QString();
}

QString refundLine(const QVariant& amountRefund) {
    const QString text = valueText(amountRefund).trimmed();
    // Only empty text hides the line; a refund of "0" is present and still gets one.
    if (text.isEmpty()) return QString();
    const auto cents = Money::parse(text);
    const QString amount = cents ? Money::format(*cents) : QString::number(Json::leadingNumber(text), 'f', 2);
    return QStringLiteral("%1 (￥%2)").arg(mlxTr(QStringLiteral("已退款")), amount);
}

QList<QPair<QString, QString>> billDetailRows(const QVariantMap& detail) {
    // These two rows are added even when their values are empty. Labels go out as untranslated
    // keys, so the caller has to pass them through mlxTr.
    QList<QPair<QString, QString>> rows{{QStringLiteral(MLX_KEY("订单编号")), valueText(detail.value(QStringLiteral("tradeNo")))},
                                        {QStringLiteral(MLX_KEY("订单时间")), valueText(detail.value(QStringLiteral("orderTime")))}};
    // The table's order is the order on screen, and a field missing from the detail simply leaves
    // no row.
    static const char* const kOptional[][2] = {
        {MLX_KEY("退回的金额"), "amountRefund"}, {MLX_KEY("领取的金额"), "amountReceived"}, {MLX_KEY("红包状态"), "redStatus"},
        {MLX_KEY("红包个数"), "redCount"},       {MLX_KEY("红包类型"), "redType"},         {MLX_KEY("退回金额"), "refund"},
        {MLX_KEY("提现银行"), "bankName"},       {MLX_KEY("提现人名"), "name"},            {MLX_KEY("手续费"), "handlingFee"},
        {MLX_KEY("提现银行卡"), "bankCardNumber"}, {MLX_KEY("提现状态"), "withdrawStatus"}, {MLX_KEY("运营商"), "carrier"},
        {MLX_KEY("支付方式"), "payTypeName"},    {MLX_KEY("支付状态"), "payStatus"},
    };
    for (const auto& [label, key] : kOptional) {
        const QString value = valueText(detail.value(QString::fromLatin1(key)));
        if (!value.isEmpty()) rows.append({QString::fromUtf8(label), value});
    }
    return rows;
}

QString movementAmount(const QVariant& accountDynamics, const QVariant& money) {
    // Any direction value other than zero means money out: 1 with 12.5 gives "-12.50元", 0 with 3
    // gives "+3.00元". Unlike withUnit, no space is put before the unit.
    const bool out = Json::leadingInteger(valueText(accountDynamics)) != 0;
    const QString text = valueText(money).trimmed();
    const auto cents = Money::parse(text);
    const QString amount = cents ? Money::format(*cents) : QString::number(Json::leadingNumber(text), 'f', 2);
    return QStringLiteral("%1%2%3").arg(out ? QStringLiteral("-") : QStringLiteral("+"), amount, mlxTr(QStringLiteral("元")));
}

QString rechargeDate(const QString& orderDate) { return orderDate.left(10); }
// Index 10 is the separator between date and time: "2024-03-05 14:20:00" splits into "2024-03-05"
// and "14:20:00". A date alone gives an empty time.
QString rechargeTime(const QString& orderDate) { return orderDate.size() > 11 ? orderDate.mid(11) : QString(); }

QString rechargeStatus(const QString& status, bool detail) {
    if (status == u"0") return mlxTr(QStringLiteral("等待支付"));
    if (status == u"1") return mlxTr(QStringLiteral("支付成功"));
    // An unknown status is passed on as it came when detail is false, and left blank when it is
    // true.
    return detail ? QString() : status;
}

QString withdrawStatus(const QString& status) {
    static const char* const kTexts[] = {MLX_KEY("审核中"), MLX_KEY("银行处理中"), MLX_KEY("银行处理失败"), MLX_KEY("提现成功"), MLX_KEY("驳回")};
    bool ok = false;
    const int code = status.toInt(&ok);
    // Comparing with the number written back refuses spellings that toInt accepts, such as "011".
    // The range check keeps the index inside the table: "14" reads entry 3, "提现成功".
    if (!ok || code < 11 || code > 15 || status != QString::number(code)) return QString();
    return mlxTr(QString::fromUtf8(kTexts[code - 11]));
}

}  // namespace wallet::rules
