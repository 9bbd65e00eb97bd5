import QtQuick
import IMClient.UI

// A row of a picker of people or groups: the avatar (37 points, rounded 4), the name and the check
// box at the right, with a line from 61 points to the right edge. `clicked` for a tap on the row,
// `avatarClicked` for a tap on the avatar; the check box shows `selected` and takes no tap.
Rectangle {
    id: root
    property string avatar
    property string name
    property bool selected: false
    property bool checkable: true
    signal clicked()
    signal avatarClicked()

    implicitWidth: 375
    implicitHeight: 57
    color: tap.pressed ? Theme.kit.pickerRowPressed : Theme.white

    MouseArea {
        id: tap
        objectName: "pickerRowArea"
        anchors.fill: parent
        onClicked: root.clicked()
    }
    Avatar {
        id: avatarView
        objectName: "pickerRowAvatar"
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        size: 37
        radius: 4
        source: root.avatar
        MouseArea {
            anchors.fill: parent
            onClicked: root.avatarClicked()
        }
    }
    TextLabel {
        objectName: "pickerRowName"
        anchors.left: avatarView.right
        anchors.leftMargin: 10
        anchors.right: check.visible ? check.left : parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: root.name
        elide: Text.ElideRight
        color: Theme.kit.pickerName
        font: Fonts.system(16)
    }
    Icon {
        id: check
        objectName: "pickerRowCheck"
        visible: root.checkable
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        size: 21
        name: root.selected ? "common_check_box_big_on" : "common_check_box_big_off"
    }
    Rectangle {
        x: 61
        anchors.bottom: parent.bottom
        width: parent.width - 61
        height: 0.5
        color: Theme.kit.pickerLine
    }
}
