import QtQuick
import IMClient.UI

// One row of the groups list (60 points): the group's picture (40, rounded 6) with the owner
// badge at its lower right, the name on one line with the certified badge after it, the creator
// line with the do-not-disturb bell after it, and the chevron.
Rectangle {
    id: root
    required property string name
    required property string creatorLine
    required property string avatar
    required property bool owner
    required property bool muted
    required property bool certified
    signal tapped()

    implicitWidth: 375
    height: 60
    color: area.pressed ? Theme.groups.rowSelected : Theme.white

    MouseArea {
        id: area
        objectName: "groupRowArea"
        anchors.fill: parent
        onClicked: root.tapped()
    }
    Icon {
        id: arrow
        anchors.right: parent.right
        anchors.rightMargin: 13
        anchors.verticalCenter: parent.verticalCenter
        name: "common_list_view_right_arrow"
        size: 15
    }
    Avatar {
        id: picture
        objectName: "groupAvatar"
        x: 15
        anchors.verticalCenter: parent.verticalCenter
        size: 40
        radius: 6
        source: root.avatar
    }
    Icon {
        objectName: "ownerBadge"
        visible: root.owner
        x: picture.x + picture.width - width
        y: picture.y + picture.height - height
        name: "groupchat_grous_list_item_owner2"
        size: 10
    }
    TextLabel {
        id: nameLabel
        objectName: "groupName"
        x: picture.x + picture.width + 8
        y: picture.y
        height: picture.height / 2
        width: Math.min(implicitWidth, arrow.x - x - (root.certified ? 16 : 0))
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        text: root.name
        color: Theme.groups.name
        font: Fonts.system(15)
    }
    Icon {
        objectName: "certifiedBadge"
        visible: root.certified
        x: nameLabel.x + nameLabel.width + 3
        y: picture.y + 3
        name: "myqrcode_dui"
        size: 13
    }
    TextLabel {
        id: creatorLabel
        objectName: "creatorLine"
        x: nameLabel.x
        y: picture.y + picture.height / 2
        height: picture.height / 2
        width: Math.min(implicitWidth, arrow.x - x - (root.muted ? 21 : 0))
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        text: root.creatorLine
        color: Theme.groups.creator
        font: Fonts.system(11)
    }
    Icon {
        objectName: "muteBell"
        visible: root.muted
        x: creatorLabel.x + creatorLabel.width + 9
        anchors.verticalCenter: creatorLabel.verticalCenter
        name: "main_alarms_list_item_icon_notify"
        size: 12
    }
    Rectangle {
        x: 63
        width: root.width - x
        height: 1
        anchors.bottom: parent.bottom
        color: Theme.groups.separator
    }
}
