/*
 * Builds a strip with its viewer and group already set, then keeps it current from the screen's
 * signals and hands it back with the address of its QML view.
 */
#include "groups/strip/MemberStripPart.h"

#include "groups/info/QunViewinfoViewController.h"
#include "groups/strip/GroupMemberStrip.h"

namespace groups {

QunViewinfoViewController::PartMaker memberStripPart() {
    return [](QunViewinfoViewController* screen) -> QunViewinfoViewController::Part {
        auto* strip =
            new GroupMemberStrip(screen, screen->context().service<MemberStripService>(), screen);
        strip->setViewerUid(screen->myUid());
        strip->setGroup(screen->group());
        // The strip is the context object, so the connection ends with it and the lambda never
        // meets a destroyed strip.
        QObject::connect(screen, &QunViewinfoViewController::groupUpdated, strip,
                         [strip, screen] { strip->setGroup(screen->group()); });
        QObject::connect(screen, &QunViewinfoViewController::appeared, strip, [strip] { strip->reload(); });
        return {strip, QUrl(QStringLiteral("qrc:/qt/qml/IMClient/Groups/GroupMemberStripView.qml"))};
    };
}

}  // namespace groups
