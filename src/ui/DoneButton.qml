import QtQuick
import IMClient.UI

// A screen's main action button: "#076FFF", bold 16-point white title, corners of radius 3.
Rectangle {
    id: root
    property string title
    signal clicked()
    implicitHeight: 44
    radius: 3
    clip: true
    color: area.pressed ? Qt.darker("#076FFF", 1.15) : "#076FFF"

    TextLabel {
        anchors.centerIn: parent
        text: root.title
        color: "white"
        font: Fonts.bold(16)
    }
    MouseArea {
        id: area
        objectName: "doneButtonArea"
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
