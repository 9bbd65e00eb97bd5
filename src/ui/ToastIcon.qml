import QtQuick
import IMClient.UI

// The toast pictures, drawn: "toast_warn", "toast_error", "toast_loading" (a ring with a gap),
// "toast_loading_still", "Checkmark" (in its own colours) and "spinner".
Item {
    id: root
    property string name: "toast_warn"
    implicitWidth: 37
    implicitHeight: 37

    readonly property bool ring: name === "toast_loading" || name === "toast_loading_still" || name === "spinner"

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.name === "Checkmark" ? "#2DB84D" : "transparent"
        border.color: "white"
        border.width: root.name === "Checkmark" ? 0 : 3
    }
    // The gap of the loading ring.
    Rectangle {
        visible: root.ring
        width: parent.width / 2.6
        height: width
        x: parent.width - width
        y: 0
        color: Qt.rgba(75 / 255, 75 / 255, 75 / 255, 1)
    }
    TextLabel {
        visible: !root.ring
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 22
        font.bold: true
        text: root.name === "toast_error" ? "\u00D7" : root.name === "Checkmark" ? "\u2713" : "!"
    }
}
