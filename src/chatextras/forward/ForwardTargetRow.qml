import QtQuick
import IMClient.UI

// A chat or group a message can be forwarded to: the avatar (corners of 8), the name on one line
// in the middle of the row, the mute icon, and a grey background for a pinned chat. A tap reports
// `tapped`.
Rectangle {
    id: row
    property string title
    property string avatar         // the avatar provider's address; `avatarImage` when empty
    property string avatarImage: "default_avatar"
    property bool muted: false
    property bool pinned: false
    signal tapped()

    height: 68
    color: pinned ? Theme.forward.band : Theme.white

    Avatar {
        id: picture
        objectName: "forwardRowAvatar"
        x: 15
        anchors.verticalCenter: parent.verticalCenter
        size: Math.min(Theme.avatarSide, row.height - 16)
        radius: Theme.avatarRadius
        visible: row.avatar !== ""
        source: row.avatar
    }
    Rectangle {
        anchors.fill: picture
        visible: row.avatar === ""
        radius: Theme.avatarRadius
        color: Theme.avatarPlaceholder
        Icon {
            anchors.centerIn: parent
            size: 28
            name: row.avatarImage
        }
    }
    TextLabel {
        objectName: "forwardRowTitle"
        x: picture.x + picture.width + 12
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - x - 36
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Theme.forward.title
        font: Fonts.system(19)
        text: row.title
    }
    Icon {
        objectName: "forwardRowMute"
        visible: row.muted
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        size: 15
        name: "row_mute"
    }
    Rectangle {
        x: picture.x + picture.width + 12
        anchors.bottom: parent.bottom
        width: row.width - x
        height: Theme.separatorWidth
        color: Theme.forward.line
    }
    MouseArea {
        anchors.fill: parent
        onClicked: row.tapped()
    }
}
