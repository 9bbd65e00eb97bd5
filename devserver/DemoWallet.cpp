#include "devserver/DemoWallet.h"

#include "devserver/RedPacketStore.h"

namespace devserver {

bool seedDemoWallet(Store& store) {
    RedPacketStore wallet(store);
    if (!wallet.open()) return false;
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
    return true;
}

}  // namespace devserver
