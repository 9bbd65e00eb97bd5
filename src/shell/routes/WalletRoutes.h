#pragma once
// The wallet and red packets.

#include "shell/navigation/Route.h"

#include <QString>
#include <QVariantMap>

namespace Routes {

struct WalletArgs {
    QString avatarpath;
    QString username;
    QString chat_id;
};
struct OpenRedArgs {
    QVariantMap redDic;
};

struct Wallet { static constexpr char name[] = "MyWalletViewController"; using Args = WalletArgs; };
struct PayMoneyList { static constexpr char name[] = "ModifyListController"; using Args = NoArgs; };
struct OpenRed { static constexpr char name[] = "OpenHongCardController"; using Args = OpenRedArgs; };

}  // namespace Routes
