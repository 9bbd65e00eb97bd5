/*
 * Gives a wallet to the users without one, then gives demo1 a bank card and a history of payments.
 * RedPacketStore holds the balances and pay passwords, and BankCardStore works on top of that same
 * wallet, so it is built after the wallet is open. The user list collected at the start steers
 * both steps.
 */
#include "devserver/DemoWallet.h"

#include "devserver/BankCardStore.h"
#include "devserver/RedPacketStore.h"

#include <QDateTime>

namespace devserver {

bool seedDemoWallet(Store& store) {
    RedPacketStore wallet(store);
    if (!wallet.open()) return false;
    // Collected in full first, so the select is closed before wallets are written.
    QList<QPair<qint64, QString>> users;
    {
        Statement st(store, "SELECT uid, account FROM users WHERE uid NOT IN (SELECT uid FROM wallets)");
        while (st.next()) users.append({st.integer(0), st.text(1)});
    }
    // demo4 has no pay password yet: the way to try setting one.
    for (const auto& [uid, account] : users)
        if ((account != u"demo4" && !wallet.setPayPassword(uid, QStringLiteral("123456"))) ||
            !wallet.setBalance(uid, 100000))
            return false;
    // demo1's card, top-ups (paid and waiting) and bills over two months; the balance ends at 1000.00.
    BankCardStore cards(store, wallet);
    if (!cards.open()) return false;
    for (const auto& [uid, account] : users) {
        // demo1 is in the list only if it had no wallet at the start, so its history is not added
        // twice.
        if (account != u"demo1") continue;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const qint64 day = 24LL * 3600 * 1000;
        const BankCardStore::Card card{QStringLiteral("6217001234567893"), QStringLiteral("CCB"), QStringLiteral("中国建设银行"),
                                       QString(), QStringLiteral("演示一")};
        // Replaces the 100000 set above. In hundredths: 70000 + 30000 + 10000 - 10000 = 100000;
        // the waiting top-ups of 5000 and 2000 do not count.
        if (!wallet.setBalance(uid, 70000) || cards.add(uid, card, now - 40 * day) != BankCardStore::Added::Ok ||
            !cards.addRecharge(uid, 30000, true, now - 40 * day) || !cards.addRecharge(uid, 5000, false, now - 39 * day) ||
            !cards.addRecharge(uid, 10000, true, now - 2 * day) || !cards.withdraw(uid, card, 10000, now - day) ||
            !cards.addRecharge(uid, 2000, false, now - day / 2))
            return false;
    }
    return true;
}

}  // namespace devserver
