/*
 * Names the QML view that draws the plain card, and registers its maker only while no other one is
 * installed.
 */
#include "chat/redpacket/StandInHongCard.h"

namespace chat {

QUrl StandInHongCard::viewComponent() const {
    return QUrl(QStringLiteral("qrc:/qt/qml/IMClient/Chat/StandInHongCardView.qml"));
}

void StandInHongCard::installUnlessProvided() {
    if (OpenHongCardView::hasMaker()) return;
    OpenHongCardView::setMaker([](const std::shared_ptr<Account>&) { return new StandInHongCard(); });
}

}  // namespace chat
