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
// A record the opener already holds (a bill's detail, a withdrawal or a top-up record).
struct WalletRecordArgs {
    QVariantMap detaildic;
};

struct Wallet { static constexpr char name[] = "MyWalletViewController"; using Args = WalletArgs; };
struct PayMoneyList { static constexpr char name[] = "ModifyListController"; using Args = NoArgs; };
struct OpenRed { static constexpr char name[] = "OpenHongCardController"; using Args = OpenRedArgs; };
// The send-red-packet screen of a chat's more panel; the paid packet goes to the request's delegate.
struct SendRed { static constexpr char name[] = "HongCardController"; using Args = RedEnvelopeRequest; };
struct RedRecords { static constexpr char name[] = "HongCardViewController"; using Args = NoArgs; };
struct PayPassword { static constexpr char name[] = "PaypasswordViewController"; using Args = NoArgs; };
struct WalletSafety { static constexpr char name[] = "SafetyViewController"; using Args = NoArgs; };
struct BankCards { static constexpr char name[] = "BankcardViewController"; using Args = NoArgs; };
struct AddBankCard { static constexpr char name[] = "AddBankcardViewController"; using Args = NoArgs; };
// The withdrawal screens' classes begin in lower case (withdrownumViewController,
// withdrowDetailsViewController); QML type names cannot, so their screen names are capitalised.
struct Withdraw { static constexpr char name[] = "WithdrownumViewController"; using Args = NoArgs; };
struct WithdrawDetails { static constexpr char name[] = "WithdrowDetailsViewController"; using Args = WalletRecordArgs; };
struct Bills { static constexpr char name[] = "WthdrawViewController"; using Args = NoArgs; };
struct BillDetail { static constexpr char name[] = "BilldetailViewController"; using Args = WalletRecordArgs; };
struct ExpenseRecords { static constexpr char name[] = "ExpenseRecordViewController"; using Args = NoArgs; };
struct Recharges { static constexpr char name[] = "RechargeViewController"; using Args = NoArgs; };
struct RechargeDetail { static constexpr char name[] = "RechargeDetailsViewController"; using Args = WalletRecordArgs; };

}  // namespace Routes
