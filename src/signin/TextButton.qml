import QtQuick
import IMClient.UI

// A tappable text, optionally on a filled or bordered rounded background.
Rectangle {
    id: root
    property string title
    property color titleColor: "#076FFF"
    property int fontSize: 14
    property bool bold: false
    property bool enabled: true
    signal clicked()
    color: "transparent"
    implicitWidth: label.implicitWidth + 16
    implicitHeight: 30

    TextLabel {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width)
        elide: Text.ElideRight
        text: root.title
        color: root.titleColor
        font: root.bold ? Fonts.bold(root.fontSize) : Fonts.system(root.fontSize)
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.enabled
        onClicked: root.clicked()
    }
}
