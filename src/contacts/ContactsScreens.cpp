#include "contacts/ContactsScreens.h"

#include "shell/navigation/ViewControllerFactory.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_Contacts);

namespace contacts {

using AccountPtr = ViewControllerFactory::AccountPtr;

void install() {
    registerQmlTypes();
}

void registerQmlTypes() {
    static const bool once = [] {
        qml_register_types_IMClient_Contacts();
        return true;
    }();
    (void)once;
}

}  // namespace contacts
