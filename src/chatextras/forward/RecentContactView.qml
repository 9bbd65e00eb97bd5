import QtQuick
import IMClient.UI
import IMClient.ChatExtras

// The picture share: "选择联系人" and "选择群组" (with the band "最新聊天" under it), then the recent
// chats; a tap on a chat opens the card with the picture, "取消" and "发送".
Rectangle {
    id: root
    required property RecentContactViewController controller
    color: Theme.forward.shareBackground

    ListView {
        id: list
        objectName: "shareList"
        anchors { top: parent.top; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.controller.rows

        header: Column {
            width: list.width
            Rectangle {
                objectName: "chooseContactsRow"
                width: list.width
                height: 60
                color: Theme.white
                TextLabel {
                    x: 15
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.tr("选择联系人")
                    color: Theme.forward.shareText
                    font: Fonts.named("Helvetica", 16)
                }
                Rectangle { x: 20; y: 59; width: parent.width - x; height: 1; color: Theme.forward.line }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.controller.chooseContacts()
                }
            }
            Rectangle {
                objectName: "chooseGroupsRow"
                width: list.width
                height: 80
                color: Theme.white
                TextLabel {
                    x: 15
                    y: 0
                    height: 60
                    verticalAlignment: Text.AlignVCenter
                    text: Tr.tr("选择群组")
                    color: Theme.forward.shareText
                    font: Fonts.named("Helvetica", 16)
                }
                MouseArea {
                    width: parent.width
                    height: 60
                    onClicked: root.controller.chooseGroups()
                }
                Rectangle {
                    objectName: "latestBand"
                    y: 60
                    width: parent.width
                    height: 20
                    color: Theme.forward.shareBand
                    TextLabel {
                        x: 15
                        anchors.verticalCenter: parent.verticalCenter
                        text: Tr.tr("最新聊天")
                        color: Theme.forward.shareBandText
                        font: Fonts.named("Helvetica", 10)
                    }
                }
            }
        }

        delegate: Rectangle {
            id: row
            required property int index
            required property var model
            objectName: "shareRow" + index
            width: list.width
            height: 60
            color: Theme.white
            Avatar {
                x: 20
                y: 10
                size: 40
                visible: row.model.avatar !== ""
                source: row.model.avatar
            }
            Rectangle {
                x: 20
                y: 10
                width: 40
                height: 40
                radius: Theme.avatarRadius
                visible: row.model.avatar === ""
                color: Theme.avatarPlaceholder
                Icon {
                    anchors.centerIn: parent
                    size: 24
                    name: row.model.group ? "msg_group_default" : "default_avatar"
                }
            }
            TextLabel {
                objectName: "shareRowTitle"
                x: 75
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - x - 15
                elide: Text.ElideRight
                maximumLineCount: 1
                text: row.model.title
                color: Theme.forward.shareText
                font: Fonts.named("Helvetica", 16)
            }
            Rectangle { x: 70; y: 59; width: parent.width - x; height: 1; color: Theme.forward.line }
            MouseArea {
                anchors.fill: parent
                onClicked: root.controller.selectRow(row.index)
            }
        }
    }

    PictureSendCard {
        objectName: "shareCard"
        anchors.fill: parent
        open: root.controller.cardOpen
        image: root.controller.cardImage
        onCancel: root.controller.cancelClick()
        onSend: root.controller.sendClick()
        onClosed: root.controller.cancelClick()
    }
}
