import QtQuick
import IMClient.UI
import IMClient.Shell

// The earlier "me" page: the header (avatar, nickname, user id, QR-code button) over the entry
// list.
Rectangle {
    id: root
    required property MineViewController controller
    color: Theme.me.mineBackground

    Rectangle {
        objectName: "headerImage"
        x: 0
        y: 0
        width: root.width
        height: 130
        color: Theme.me.header
    }
    AvatarImage {
        id: avatar
        objectName: "avatar"
        x: 20
        y: 30
        width: 70
        height: 70
        radius: 5
        source: root.controller ? root.controller.avatarSource : ""
        // Tappable as the basic tool makes views tappable: its tap area is "avatarTap".
        Component.onCompleted: BasicTool.addFingerClick(avatar, "fingerTappedUserAvatar", root.controller)
    }
    TextLabel {
        objectName: "nickname"
        x: 100
        y: 25
        width: 300
        height: 30
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: Theme.me.mineName
        font: Fonts.named("Helvetica", 20)
        text: root.controller ? root.controller.username : ""
    }
    TextLabel {
        objectName: "userIdLabel"
        x: 100
        y: 53
        width: 300
        height: 30
        verticalAlignment: Text.AlignVCenter
        color: Theme.me.mineId
        font: Fonts.named("Helvetica", 16)
        text: root.controller ? root.controller.userIdText : ""
    }
    Icon {
        objectName: "stickerMark"
        x: 100
        y: 85
        size: 18
        name: "mine_bq"
    }
    Icon {
        objectName: "qrcodeButton"
        x: root.width - 50
        y: 60
        size: 20
        name: "qr_code"
        MouseArea {
            anchors.fill: parent
            onClicked: root.controller.qrcodeClick()
        }
    }

    ListView {
        id: table
        objectName: "mineTable"
        x: 0
        y: 140
        width: root.width
        height: Math.max(0, root.height - 70)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.controller ? root.controller.entries : null

        delegate: Item {
            id: entryRow
            objectName: "entryRow"
            required property int index
            required property string title
            required property string icon
            required property int rowHeight
            required property string separator
            width: table.width
            height: entryRow.rowHeight
            clip: true

            DisclosureRow {
                width: entryRow.width
                height: 60
                title: entryRow.title
                icon: entryRow.icon
                iconSize: 20
                separator: entryRow.separator === "line"
                onTapped: root.controller.didSelectRow(entryRow.index)
            }
            Rectangle {
                objectName: "entryBand"
                visible: entryRow.separator === "band"
                y: 60
                width: entryRow.width
                height: 10
                color: root.color
            }
        }
    }
}
