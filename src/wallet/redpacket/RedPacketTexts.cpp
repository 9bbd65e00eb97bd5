/*
 * Turns type and status numbers and cent amounts into display text, looking up the words on each
 * call, so a later call follows a changed language.
 */
#include "wallet/redpacket/RedPacketTexts.h"

#include "foundation/MLXLanguageManager.h"
#include "foundation/Money.h"

namespace wallet::redtexts {

// A status other than 0 or 1, negative ones included, reads as expired.
QString statusText(int type, int status, bool amountLine) {
    if (status == 0) return mlxTr(QStringLiteral("等待领取"));
    if (status == 1) return amountLine && type == 1 ? QString() : mlxTr(QStringLiteral("红包抢完了"));
    return mlxTr(QStringLiteral("已过期"));
}

// A type 1 packet gets no state at the end, whatever its status.
QString summary(int type, int status, int taken, int counts, qint64 takenCents, qint64 moneyCents) {
    // The state after a space, so that it reads apart from the unit in every language.
    const QString state = type == 1 ? QString() : QStringLiteral(" ") + statusText(type, status, false);
    return QStringLiteral("    %1%2/%3%4 %5%6/%7%8%9")
        .arg(mlxTr(QStringLiteral("已领取")))
        .arg(taken)
        .arg(counts)
        .arg(mlxTr(QStringLiteral("个")), mlxTr(QStringLiteral("共")), Money::format(takenCents), Money::format(moneyCents),
             mlxTr(QStringLiteral("元")), state);
}

// An unknown type gives a truly empty string, without the two leading spaces.
QString typeName(int type) {
    switch (type) {
    case 1: return QStringLiteral("  ") + mlxTr(QStringLiteral("普通红包"));
    case 2: return QStringLiteral("  ") + mlxTr(QStringLiteral("拼手气红包"));
    case 3: return QStringLiteral("  ") + mlxTr(QStringLiteral("群组普通红包"));
    case 4: return QStringLiteral("  ") + mlxTr(QStringLiteral("口令红包"));
    default: return QString();
    }
}

// The sign comes from received alone, so cents is meant as a magnitude.
QString recordAmount(bool received, qint64 cents) {
    return (received ? QStringLiteral("+") : QStringLiteral("-")) + Money::format(cents) + mlxTr(QStringLiteral("元"));
}

}  // namespace wallet::redtexts
