import QtQuick
import IMClient.UI

// The launch page: the application's mark (a chat bubble of the icon set on a white-ringed disc)
// in the middle of the brand colour, shown while the client starts.
Rectangle {
    id: root
    color: Theme.brand

    Rectangle {
        objectName: "launchMark"
        readonly property real side: Math.min(root.width, root.height) * 0.32
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -root.height * 0.08
        width: side
        height: side
        radius: side * 0.22
        color: Theme.kit.guideDisc
        border.color: Theme.white
        border.width: Math.max(2, side * 0.03)
        Icon {
            anchors.centerIn: parent
            name: "app_mark"
            size: parent.side * 0.6
        }
    }
}
