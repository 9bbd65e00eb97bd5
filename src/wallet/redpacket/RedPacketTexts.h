#pragma once
// The texts of the red-packet detail and records, from the server's values: status lines, the
// summary, type names and signed amounts. Amounts are whole cents, shown "%d.%02d".

#include <QString>

namespace wallet::redtexts {

// The status text (lookup key) of a packet: "等待领取", "红包抢完了" (empty for a finished
// one-to-one packet on the amount line) or "已过期".
QString statusText(int type, int status, bool amountLine);
// "    已领取2/3个 共3.50/10.00元 等待领取", the words looked up.
QString summary(int type, int status, int taken, int counts, qint64 takenCents, qint64 moneyCents);
// The sent records' type names ("  普通红包" ...), looked up; empty for an unknown type.
QString typeName(int type);
// "+3.50元" (received) or "-10.00元" (sent), "元" looked up.
QString recordAmount(bool received, qint64 cents);

}  // namespace wallet::redtexts
