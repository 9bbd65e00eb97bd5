import QtQuick
import IMClient.UI

// A member row (56 high): the avatar (rounded 22), the display name and under it the badge line:
// "群主" or "普通成员" in the first place, then "我", "已禁言" and "管理员" right of the owner
// badge, which is collapsed (ownerWidth 0), not hidden. A check mark at the right edge. The list
// fills the properties from its rows; `clicked` for a tap on the row.
Rectangle {
    id: root
    property string avatar
    property string name
    property bool ownerShown: true
    property bool ordinaryShown: true
    property bool myselfShown: true
    property bool mutedShown: false
    property bool adminShown: false
    property bool checkShown: true
    property bool checked: false
    property int ownerWidth: 18
    property int myselfWidth: 18
    signal clicked()

    height: 56
    color: tap.pressed ? Theme.groupMembers.rowSelected : Theme.white

    // A badge as wide as the design gives it, or as its text needs (longer translations);
    // designWidth 0 collapses it.
    component RowBadge: Rectangle {
        property alias text: label.text
        property real designWidth: 18
        width: designWidth === 0 ? 0 : Math.max(designWidth, label.implicitWidth + 6)
        height: 14
        radius: 3
        clip: true
        anchors.verticalCenter: idLabel.verticalCenter
        TextLabel {
            id: label
            anchors.centerIn: parent
            color: Theme.white
            font: Fonts.system(10)
        }
    }

    MouseArea {
        id: tap
        objectName: "memberRowArea"
        anchors.fill: parent
        onClicked: root.clicked()
    }
    Avatar {
        id: avatarView
        objectName: "memberAvatar"
        x: 15
        y: 8
        size: root.height - 16
        radius: 22
        source: root.avatar
    }
    TextLabel {
        id: nameLabel
        objectName: "memberName"
        anchors.left: avatarView.right
        anchors.leftMargin: 13
        anchors.right: check.left
        y: 8
        height: 21
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: root.name
        color: Theme.groupMembers.name
        font: Fonts.system(15)
    }
    // The badge line's anchor: it never carries text.
    Item {
        id: idLabel
        x: nameLabel.x
        y: nameLabel.y + nameLabel.height + 8
        width: 0
        height: 14
    }
    RowBadge {
        id: ownerBadge
        objectName: "ownerBadge"
        x: idLabel.x + 3
        designWidth: root.ownerWidth
        visible: root.ownerShown
        color: Theme.groupMembers.ownerBadge
        text: Tr.tr("群主")
    }
    RowBadge {
        objectName: "ordinaryBadge"
        x: idLabel.x + 3
        designWidth: 48
        visible: root.ordinaryShown
        color: Theme.groupMembers.ordinaryBadge
        text: Tr.tr("普通成员")
    }
    RowBadge {
        objectName: "myselfBadge"
        x: ownerBadge.x + ownerBadge.width + 3
        designWidth: root.myselfWidth
        visible: root.myselfShown
        color: Theme.groupMembers.myselfBadge
        text: Tr.tr("我")
    }
    RowBadge {
        objectName: "mutedBadge"
        x: ownerBadge.x + ownerBadge.width + 3
        designWidth: 40
        visible: root.mutedShown
        color: Theme.groupMembers.mutedBadge
        text: Tr.tr("已禁言")
    }
    RowBadge {
        objectName: "adminBadge"
        x: ownerBadge.x + ownerBadge.width + 3
        designWidth: 40
        visible: root.adminShown
        color: Theme.groupMembers.adminBadge
        text: Tr.tr("管理员")
    }
    Icon {
        id: check
        objectName: "memberCheck"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        size: 23
        visible: root.checkShown
        name: root.checked ? "common_box_on" : "common_check_box_big_off"
    }
    Rectangle {
        x: 72
        anchors.bottom: parent.bottom
        width: parent.width - 72
        height: 1
        color: Theme.groupMembers.separator
    }
}
