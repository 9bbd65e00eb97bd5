#include "wallet/WalletScreens.h"

#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_Wallet);

namespace wallet {

void install() {
    registerQmlTypes();
}

void registerQmlTypes() {
    static const bool once = [] {
        qml_register_types_IMClient_Wallet();
        return true;
    }();
    (void)once;
}

}  // namespace wallet
