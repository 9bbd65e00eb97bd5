import QtQuick
import IMClient.UI

// The user screens' on/off switch: blue and knob-right when on. Taps go to `clicked`; the state
// changes only when the screen says so. Disabled (dimmed, no taps) while its request runs.
Item {
    id: root
    property bool on: false
    signal clicked()
    implicitWidth: 50
    implicitHeight: 28
    opacity: enabled ? 1 : 0.5

    Rectangle {
        objectName: "switchTrack"
        anchors.fill: parent
        radius: height / 2
        color: root.on ? Theme.brand : Theme.userInfo.switchOff
    }
    Rectangle {
        objectName: "switchKnob"
        width: root.height - 4
        height: width
        radius: width / 2
        y: 2
        x: root.on ? root.width - width - 2 : 2
        color: Theme.userInfo.switchKnob
    }
    MouseArea {
        objectName: "switchArea"
        anchors.fill: parent
        anchors.margins: -8
        enabled: root.enabled
        onClicked: root.clicked()
    }
}
