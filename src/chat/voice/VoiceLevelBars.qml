import QtQuick
import IMClient.UI

// A level picture drawn as bars rising from the bottom: `lit` of `count` bars are lit.
Item {
    id: root
    property int count: 8
    property int lit: 0
    property color onColor: Theme.voice.level
    property color offColor: Theme.voice.levelOff

    Column {
        anchors.fill: parent
        spacing: 2
        Repeater {
            model: root.count
            Rectangle {
                required property int index
                // The top bar is the widest, as a level picture grows to the right.
                width: root.width * (0.35 + 0.65 * (root.count - index) / root.count)
                height: (root.height - (root.count - 1) * 2) / root.count
                radius: height / 2
                color: (root.count - index) <= root.lit ? root.onColor : root.offColor
            }
        }
    }
}
