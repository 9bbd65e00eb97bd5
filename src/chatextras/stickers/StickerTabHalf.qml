import QtQuick
import IMClient.UI

// One half of the store's tab switch, 120 × 30: selected, a white title on the switch's colour,
// rounded on its outer side; else the title in the switch's colour on a clear background.
Item {
    id: root
    property bool leading: true
    property bool selected: false
    property string text
    signal tapped()

    width: 120
    height: 30

    Rectangle {
        anchors.fill: parent
        visible: root.selected
        radius: 5
        color: Theme.stickers.tab
    }
    Rectangle {
        visible: root.selected
        x: root.leading ? parent.width - 5 : 0
        width: 5
        height: parent.height
        color: Theme.stickers.tab
    }
    TextLabel {
        anchors.centerIn: parent
        text: root.text
        color: root.selected ? Theme.stickers.tabSelectedText : Theme.stickers.tab
        font: Fonts.named("Helvetica", 14)
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
