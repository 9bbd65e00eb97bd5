import QtQuick
import IMClient.UI

// A friend row of a sectioned friend list: the avatar (37 x 37, rounded), the display name and
// the online mark ("在线" in the brand colour, "离线" in grey) under it. A tap on the avatar
// reports `avatarTapped`; the row's own tap is its host's (a SwipeActionRow, a MouseArea).
Item {
    id: root
    property string name
    property string avatar
    property bool online: false
    property bool selected: false
    signal avatarTapped()

    implicitWidth: 375
    implicitHeight: 50

    Rectangle {
        anchors.fill: parent
        color: root.selected ? Theme.contacts.rowSelected : Theme.white
    }
    AvatarImage {
        id: avatarImage
        objectName: "contactAvatar"
        x: 14
        y: 6
        width: 37
        height: 37
        radius: 4
        source: root.avatar
        Icon {
            anchors.centerIn: parent
            visible: root.avatar.length === 0
            name: "default_avatar"
            size: 28
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.avatarTapped()
        }
    }
    TextLabel {
        id: nameLabel
        objectName: "contactName"
        x: avatarImage.x + avatarImage.width + 10
        y: 8
        width: Math.min(implicitWidth, Math.max(0, root.width - 150))
        elide: Text.ElideRight
        text: root.name
        color: Theme.contacts.title
        font: Fonts.system(16)
    }
    Rectangle {
        objectName: "contactOnlineMark"
        x: nameLabel.x
        y: nameLabel.y + nameLabel.height + 3
        width: Math.ceil(markMetrics.advanceWidth) + 6
        height: Math.ceil(markMetrics.height) + 2
        radius: 1.5
        color: "transparent"
        border.width: 1
        border.color: root.online ? Theme.contacts.online : Theme.contacts.offline
        TextMetrics { id: markMetrics; font: markLabel.font; text: markLabel.text }
        TextLabel {
            id: markLabel
            objectName: "contactOnlineText"
            anchors.centerIn: parent
            text: root.online ? Tr.tr("在线") : Tr.tr("离线")
            color: root.online ? Theme.contacts.online : Theme.contacts.offline
            font: Fonts.system(8)
        }
    }
    Rectangle {
        x: 74
        anchors.bottom: parent.bottom
        width: parent.width - x
        height: Theme.separatorWidth
        color: Theme.contacts.separator
    }
}
