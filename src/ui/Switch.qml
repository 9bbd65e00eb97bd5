import QtQuick
import IMClient.UI

// An on/off switch: a pill, in the brand colour with the knob at the right when on. It shows what
// the screen says (`on`) and reports taps only (`clicked`): the screen changes the state once it
// holds. Disabled (while its request runs), it is dimmed and takes no tap.
// Switch { on: controller.muted; enabled: !controller.busy; onClicked: controller.toggleMute() }
Item {
    id: root
    property bool on: false
    signal clicked()
    implicitWidth: 45
    implicitHeight: 25
    opacity: enabled ? 1 : 0.5

    Rectangle {
        objectName: "switchTrack"
        anchors.fill: parent
        radius: height / 2
        color: root.on ? Theme.kit.switchOn : Theme.kit.switchOff
    }
    Rectangle {
        objectName: "switchKnob"
        width: root.height - 4
        height: width
        radius: width / 2
        y: 2
        x: root.on ? root.width - width - 2 : 2
        color: Theme.kit.knob
        border.color: Theme.kit.knobBorder
        border.width: root.on ? 0 : 1
    }
    MouseArea {
        objectName: "switchArea"
        anchors.fill: parent
        anchors.margins: -8
        enabled: root.enabled
        onClicked: root.clicked()
    }
}
