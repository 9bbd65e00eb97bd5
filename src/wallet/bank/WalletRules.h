#pragma once
// The wallet's texts and checks that need no screen: balance and fee texts, the top-up address,
// the withdrawal check, card numbers, the bills' month headers, icons and refund lines, the bill
// detail rows, the movement and top-up record texts. Amounts always use "." as the point.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace wallet::rules {

// A balance reply as the balance line shows it: trailing zeros and point trimmed ("12.50" -> "12.5").
QString balanceAmount(const QString& reply);

// The top-up page: "<payAddress>&&userUid=<uid>&&ipaKey=<key>", only over https. An address
// without a scheme gets "https://"; any other scheme (plain "http://" too) gives nothing.
std::optional<QString> topUpAddress(const QString& payAddress, const QString& uid, const QString& key);

// The withdrawal's checks, in order: the amount (digits, at most two decimals, nothing else),
// a card, at least 100.00.
enum class WithdrawCheck { Ok, BadAmount, NoCard, TooSmall };
WithdrawCheck checkWithdrawal(const QString& amount, bool hasCard, qint64* cents = nullptr);
QString withdrawCheckMessage(WithdrawCheck check);  // the warning (localized); empty for Ok
constexpr qint64 kMinimumWithdrawal = 10000;

// An amount and the unit with one space between ("12.50 元", "12.50 yuan").
QString withUnit(const QString& amount);
// The fee pop-up's texts: the arriving amount "99.50 元", the fee as it came, the rate with "%".
QString arrivingText(const QString& amountReceived);
QString rateText(const QString& withdrawRate);
// The pay password as the withdrawal sends it: 32 lower-case hex characters of its MD5.
QString pinDigest(const QString& pin);

// Card numbers: 12 to 19 digits only (spaces typed between groups are dropped first).
std::optional<QString> cardNumber(const QString& typed);
// The last four characters (the whole text when shorter).
QString lastFour(const QString& number);
// The card's line on the withdrawal screen: "招商银行(6785)".
QString cardLine(const QString& bankName, const QString& number);
// The card-check address: base, the query with the number percent-encoded.
QString cardCheckAddress(const QString& base, const QString& number);
// The bank icon address: base, "combo.png?d=cashier&t=", the code.
QString bankIconAddress(const QString& base, const QString& code);

// The bills' month header of each row: "yyyy-MM" for the first row of its month (in list order,
// a month seen earlier gets none), "0" otherwise.
QStringList monthHeaders(const QStringList& orderTimes);
// The icon of an order type ("" for none) and whether its amount is drawn gold.
QString billIcon(int type);
bool goldAmount(int type);
// "已退款 (￥5.00)" for a refund that is present and not empty, else "".
QString refundLine(const QVariant& amountRefund);
// A bill's value as text ("" for missing or null; numbers without trailing zeros).
QString valueText(const QVariant& value);

// The bill detail's rows (label key, value): the order number and time always, then each other
// field the server filled in, in a fixed order.
QList<QPair<QString, QString>> billDetailRows(const QVariantMap& detail);

// The consumption records' amount: "-12.50元" (money out) or "+3.00元".
QString movementAmount(const QVariant& accountDynamics, const QVariant& money);

// A top-up record: date (first ten characters), time (after the eleventh), status texts.
QString rechargeDate(const QString& orderDate);
QString rechargeTime(const QString& orderDate);
QString rechargeStatus(const QString& status, bool detail);
// A withdrawal record's status ("11" 审核中 ... "15" 驳回), "" for others.
QString withdrawStatus(const QString& status);

}  // namespace wallet::rules
