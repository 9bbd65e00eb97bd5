import QtQuick
import IMClient.UI

// A screen's main action button (the text-field factory's button): 44 high, the brand colour, a
// bold 16-point white title, corners of radius 3 with the content clipped to them. The caller
// gives its frame (the factory's own is 50 from the left and as wide as the screen less 100).
Rectangle {
    id: root
    required property string title
    signal clicked()
    implicitHeight: 44
    radius: 3
    clip: true
    color: area.pressed ? Theme.brandPressed : Theme.brand

    TextLabel {
        anchors.centerIn: parent
        text: root.title
        color: Theme.white
        font: Fonts.bold(16)
    }
    MouseArea {
        id: area
        objectName: "doneButtonArea"
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
