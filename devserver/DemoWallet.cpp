#include "devserver/DemoWallet.h"

#include "devserver/RedPacketStore.h"

namespace devserver {

bool seedDemoWallet(Store& store) {
    RedPacketStore wallet(store);
    if (!wallet.open()) return false;
    QList<qint64> users;
    {
        Statement st(store, "SELECT uid FROM users WHERE uid NOT IN (SELECT uid FROM wallets)");
        while (st.next()) users.append(st.integer(0));
    }
    for (qint64 uid : users)
        if (!wallet.setPayPassword(uid, QStringLiteral("123456")) || !wallet.setBalance(uid, 100000)) return false;
    return true;
}

}  // namespace devserver
