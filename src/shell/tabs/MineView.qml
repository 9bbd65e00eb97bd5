import QtQuick
import IMClient.UI
import IMClient.Shell

// The earlier "me" page: the header (avatar, nickname, user id, QR-code button) over the entry
// list. Pictures that the application does not ship yet show as neutral placeholders.
Rectangle {
    id: root
    property MineViewController controller
    color: Qt.rgba(237 / 255, 237 / 255, 237 / 255, 1)

    Rectangle {
        objectName: "headerImage"
        x: 0
        y: 0
        width: root.width
        height: 130
        color: "#DDE8F8"
    }
    AvatarImage {
        objectName: "avatar"
        x: 20
        y: 30
        width: 70
        height: 70
        radius: 5
        source: root.controller ? root.controller.avatarSource : ""
        MouseArea {
            objectName: "avatarArea"
            anchors.fill: parent
            onClicked: root.controller.fingerTappedUserAvatar()
        }
    }
    TextLabel {
        objectName: "nickname"
        x: 100
        y: 25
        width: 300
        height: 30
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: Qt.rgba(82 / 255, 82 / 255, 82 / 255, 1)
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
        color: Qt.rgba(135 / 255, 135 / 255, 135 / 255, 1)
        font: Fonts.named("Helvetica", 16)
        text: root.controller ? root.controller.userIdText : ""
    }
    Rectangle {
        objectName: "stickerMark"
        x: 100
        y: 85
        width: 18
        height: 18
        radius: 4
        color: "#E6E8EB"
    }
    Rectangle {
        objectName: "qrcodeButton"
        x: root.width - 50
        y: 60
        width: 20
        height: 20
        radius: 3
        color: "#E6E8EB"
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

        delegate: Rectangle {
            id: entryRow
            objectName: "entryRow"
            required property int index
            required property string title
            required property string icon
            required property int rowHeight
            required property string separator
            width: table.width
            height: entryRow.rowHeight
            color: "#FFFFFF"
            clip: true

            MouseArea {
                anchors.fill: parent
                onClicked: root.controller.didSelectRow(entryRow.index)
            }
            Rectangle {
                objectName: "entryIcon"
                x: 35
                y: 21
                width: 18
                height: 18
                radius: 4
                color: "#076FFF"
                TextLabel {
                    anchors.centerIn: parent
                    color: "#FFFFFF"
                    font: Fonts.bold(10)
                    text: entryRow.title.substring(0, 1)
                }
            }
            TextLabel {
                x: entryRow.width - 40
                y: 24
                width: 10
                height: 20
                verticalAlignment: Text.AlignVCenter
                color: "#B4B4B4"
                font: Fonts.system(20)
                text: "›"
            }
            TextLabel {
                objectName: "entryTitle"
                x: 70
                y: 15
                width: 300
                height: 30
                verticalAlignment: Text.AlignVCenter
                color: "#000000"
                font: Fonts.named("Helvetica", 16)
                text: entryRow.title
            }
            Rectangle {
                objectName: "entryBand"
                visible: entryRow.separator === "band"
                x: 0
                y: 60
                width: entryRow.width
                height: 10
                color: root.color
            }
            Rectangle {
                objectName: "entryLine"
                visible: entryRow.separator === "line"
                x: 70
                y: 59
                width: entryRow.width
                height: 1
                color: "#EEEEEE"
            }
        }
    }
}
