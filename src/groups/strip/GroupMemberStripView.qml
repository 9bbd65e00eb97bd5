import QtQuick
import IMClient.UI

// The member strip as the group information screen shows it at its head: the tiles of `controller`
// (a GroupMemberStrip) five to a row, and, when members are shown, the "查看更多群组成员" row.
// Its height is the strip's header height; its width is the screen's.
Rectangle {
    id: root
    required property var controller
    implicitHeight: controller.headerHeight
    height: controller.headerHeight
    color: Theme.white
    // A Loader gives the view its width before its properties: the controller may not be there yet.
    onWidthChanged: if (width > 0 && controller) controller.screenWidth = Math.round(width)
    Component.onCompleted: if (width > 0) controller.screenWidth = Math.round(width)

    Repeater {
        model: root.controller.tiles
        delegate: Item {
            id: tile
            required property int tag
            required property string kind
            required property string name
            required property string avatar
            required property string image
            required property string badge
            required property int tileX
            required property int tileY
            objectName: "stripTile" + tag
            x: tileX
            y: tileY
            width: root.controller.tileSide
            height: root.controller.tileSide + 23

            Avatar {
                visible: tile.kind === "member"
                size: root.controller.tileSide
                radius: 5
                source: tile.avatar
            }
            Rectangle {
                visible: tile.kind !== "member"
                width: root.controller.tileSide
                height: root.controller.tileSide
                radius: 5
                color: Theme.white
                border.width: 1
                border.color: Theme.groupEdit.tileBorder
                Icon {
                    anchors.centerIn: parent
                    name: tile.image
                    size: Math.round(root.controller.tileSide * 0.5)
                }
            }
            Rectangle {
                objectName: "stripBadge" + tile.tag
                visible: tile.badge.length > 0
                x: (root.controller.tileSide - width) / 2
                y: root.controller.tileSide - 20
                width: Math.max(38, badgeText.implicitWidth + 6)
                height: 14
                radius: 2
                color: Theme.groupEdit.badge
                TextLabel {
                    id: badgeText
                    anchors.centerIn: parent
                    text: tile.badge.length > 0 ? Tr.tr(tile.badge) : ""
                    color: Theme.white
                    font: Fonts.system(12)
                }
            }
            TextLabel {
                objectName: "stripName" + tile.tag
                // The tile's whole slot, the gap to its neighbours included.
                x: -7
                y: root.controller.tileSide + 3
                width: root.controller.tileSide + 14
                height: 20
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: tile.name
                color: Theme.groupEdit.tileName
                font: Fonts.named("Helvetica", 12)
            }
            MouseArea {
                objectName: "stripTileArea" + tile.tag
                width: root.controller.tileSide
                height: root.controller.tileSide
                onClicked: root.controller.iconClick(tile.tag)
            }
        }
    }

    Item {
        objectName: "stripMore"
        visible: root.controller.showMembers
        y: root.controller.moreButtonTop
        width: root.width
        height: 40
        TextLabel {
            id: moreTitle
            anchors.centerIn: parent
            text: Tr.tr("查看更多群组成员")
            color: Theme.groupEdit.moreText
            font: Fonts.named("Helvetica", 15)
        }
        Icon {
            x: moreTitle.x + moreTitle.width + 5
            y: 15
            name: "r_arrow"
            size: 14
        }
        MouseArea {
            objectName: "stripMoreArea"
            anchors.fill: parent
            onClicked: root.controller.groupMember()
        }
    }
}
