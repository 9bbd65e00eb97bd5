import QtQuick
import IMClient.UI

// One picture of a sticker grid or section: the loaded picture, else the placeholder picture on a
// light square. A tap reports `tapped`.
Item {
    id: root
    property var picture
    property bool loaded: false
    property string placeholder: "default_avatar"
    signal tapped()

    Rectangle {
        anchors.fill: parent
        visible: !root.loaded
        color: Theme.stickers.tileBack
        Icon {
            anchors.centerIn: parent
            name: root.placeholder
            size: Math.max(12, root.width * 0.5)
        }
    }
    CardPicture {
        anchors.fill: parent
        image: root.picture
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
