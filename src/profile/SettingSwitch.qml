import QtQuick
import IMClient.UI

// The settings screens' switch: a pill that is blue and knob-right when on. Taps go to `clicked`;
// the state changes only when the screen says so.
Item {
    id: root
    property bool on: false
    signal clicked()
    implicitWidth: 45
    implicitHeight: 25

    Rectangle {
        objectName: "switchTrack"
        anchors.fill: parent
        radius: height / 2
        color: root.on ? Theme.settings.switchOn : Theme.settings.switchOff
    }
    Rectangle {
        objectName: "switchKnob"
        width: root.height - 4
        height: width
        radius: width / 2
        y: 2
        x: root.on ? root.width - width - 2 : 2
        color: Theme.settings.knob
        border.color: Theme.settings.knobBorder
        border.width: root.on ? 0 : 1
    }
    MouseArea {
        objectName: "switchArea"
        anchors.fill: parent
        anchors.margins: -8
        onClicked: root.clicked()
    }
}
