import QtQuick
import IMClient.UI

// A picker row: the avatar (37 points, rounded 4), the name and the check box at the right, with
// a hairline from 61 points to the right edge. The row takes the tap; the check box does not.
// `clicked` for a tap on the row, `avatarClicked` for a tap on the avatar.
Rectangle {
    id: root
    property string avatar
    property string name
    property bool selected: false
    signal clicked()
    signal avatarClicked()

    height: 57
    color: tap.pressed ? Theme.contactSearch.rowSelected : Theme.white

    MouseArea {
        id: tap
        objectName: "contactMsgRow"
        anchors.fill: parent
        onClicked: root.clicked()
    }
    Avatar {
        id: avatarView
        objectName: "contactMsgAvatar"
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
        objectName: "contactMsgName"
        anchors.left: avatarView.right
        anchors.leftMargin: 10
        anchors.right: check.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: root.name
        elide: Text.ElideRight
        color: Theme.textStrong
        font: Fonts.system(16)
    }
    Icon {
        id: check
        objectName: "contactMsgCheck"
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
        color: Theme.contactSearch.pickerLine
    }
}
