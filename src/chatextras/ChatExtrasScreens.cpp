#include "chatextras/ChatExtrasScreens.h"

#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_ChatExtras);

namespace chatextras {

void install() {
    registerQmlTypes();
}

void registerQmlTypes() {
    static const bool once = [] {
        qml_register_types_IMClient_ChatExtras();
        return true;
    }();
    (void)once;
}

}  // namespace chatextras
