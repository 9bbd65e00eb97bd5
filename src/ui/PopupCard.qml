import QtQuick
import IMClient.UI

// The pop-up card presenter, over the area it fills (put it over the screen): its content, a card
// of cardWidth x cardHeight, centred on a shade of black at 55 %, with a close button on the card's
// top right corner. A tap on the shade or the close button reports `closed`; taps on the card stay
// with the card. The controller keeps whether it is open.
//   PopupCard { anchors.fill: parent; open: controller.cardOpen; onClosed: controller.closeCard()
//               Rectangle { anchors.fill: parent; ... } }
Item {
    id: root
    property bool open: false
    property real cardWidth: 200
    property real cardHeight: 200
    property bool showsClose: true
    default property alias content: card.data
    readonly property Item card: card
    signal closed()

    visible: open || shade.opacity > 0
    z: 40

    Rectangle {
        id: shade
        objectName: "popupCardShade"
        anchors.fill: parent
        color: Theme.kit.cardShade
        opacity: root.open ? 1 : 0
        Behavior on opacity { enabled: UiSettings.animations; NumberAnimation { duration: 200 } }
        MouseArea {
            anchors.fill: parent
            enabled: root.open
            onClicked: root.closed()
        }
    }
    Item {
        id: card
        objectName: "popupCard"
        width: root.cardWidth
        height: root.cardHeight
        anchors.centerIn: parent
        opacity: shade.opacity
        scale: root.open ? 1 : 0.8
        Behavior on scale { enabled: UiSettings.animations; NumberAnimation { duration: 200; easing.type: Easing.OutBack } }
        MouseArea { anchors.fill: parent; z: -1 }
    }
    Item {
        objectName: "popupCardClose"
        visible: root.showsClose
        width: 44
        height: 44
        x: card.x + card.width - width / 2
        y: card.y - height / 2
        opacity: shade.opacity
        Icon {
            anchors.centerIn: parent
            name: "card_close"
            size: 30
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.open
            onClicked: root.closed()
        }
    }
}
