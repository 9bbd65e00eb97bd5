#include "moments/MomentsScreens.h"

#include "ui/UiModule.h"

IMCLIENT_DECLARE_QML_MODULE(IMClient_Moments);

namespace moments {

void install() {
    registerQmlTypes();
}

void registerQmlTypes() {
    static const bool once = [] {
        qml_register_types_IMClient_Moments();
        return true;
    }();
    (void)once;
}

}  // namespace moments
