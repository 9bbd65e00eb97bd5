#pragma once
// The wallet and red packets.

#include "shell/navigation/Route.h"
#include "shell/wallet/RedEnvelopeDelegate.h"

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
// The send-red-packet screen of a chat's more panel; the paid packet goes to the request's delegate.
struct SendRed { static constexpr char name[] = "HongCardController"; using Args = RedEnvelopeRequest; };
struct RedRecords { static constexpr char name[] = "HongCardViewController"; using Args = NoArgs; };
struct PayPassword { static constexpr char name[] = "PaypasswordViewController"; using Args = NoArgs; };

}  // namespace Routes
