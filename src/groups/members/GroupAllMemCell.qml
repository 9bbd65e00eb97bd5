import QtQuick
import IMClient.UI

// A tile of the all-members grid, w wide and w + 20 high: the avatar (w - 10 square, corners 5),
// the name under it and, over the avatar's lower part, the role badge ("群主", "管理员"). The
// invite and remove tiles show their picture and no name.
Item {
    id: root
    property int kind: 0      // 0 member, 1 invite, 2 remove
    property string avatar
    property string name
    property string badge
    // The name may use the whole width of the tile's cell, wider than the tile's picture.
    property real nameWidth: width
    signal tapped()

    Rectangle {
        id: frame
        x: 5
        width: root.width - 10
        height: width
        radius: 5
        clip: true
        color: Theme.white
        border.width: root.kind === 0 ? 0 : 1
        border.color: Theme.groupMembers.line
        Avatar {
            objectName: "tileAvatar"
            visible: root.kind === 0
            anchors.fill: parent
            size: parent.width
            radius: 5
            source: root.kind === 0 ? root.avatar : ""
        }
        Icon {
            objectName: "tileAction"
            visible: root.kind !== 0
            anchors.centerIn: parent
            size: parent.width * 0.5
            name: root.kind === 1 ? "group_add" : "group_del"
        }
    }
    TextLabel {
        objectName: "tileName"
        x: (root.width - root.nameWidth) / 2
        y: root.width - 8
        width: root.nameWidth
        height: 20
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: root.name
        color: Theme.groupMembers.name
        font: Fonts.system(14)
    }
    Rectangle {
        objectName: "tileBadge"
        visible: root.badge.length > 0
        x: (root.width - width) / 2
        y: root.width - 30
        width: Math.max(38, badgeText.implicitWidth + 6)
        height: 14
        radius: 2
        clip: true
        color: Theme.groupMembers.tileBadge
        TextLabel {
            id: badgeText
            anchors.centerIn: parent
            text: root.badge
            color: Theme.white
            font: Fonts.system(12)
        }
    }
    MouseArea {
        objectName: "tileArea"
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
