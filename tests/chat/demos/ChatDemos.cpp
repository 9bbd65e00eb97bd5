/*
 * Runs both registrations in the initialiser of a function-local static, so repeated calls do the
 * work once.
 */
#include "ChatDemos.h"

#include "chat/ChatScreens.h"
#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_ChatDemos);

namespace chat {

void registerDemoTypes() {
    static const bool once = [] {
        registerQmlTypes();
        qml_register_types_IMClient_ChatDemos();
        return true;
    }();
    (void)once;
}

}  // namespace chat
