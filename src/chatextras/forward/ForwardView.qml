import QtQuick
import IMClient.UI
import IMClient.ChatExtras

// The forward screen: the band "最近聊天" with "+ 创建新的聊天" at its right, then the recent chats;
// a tap on a chat forwards the message there.
Rectangle {
    id: root
    required property ForwardViewController controller
    color: Theme.white

    ListView {
        id: list
        objectName: "forwardList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.controller.rows

        header: Rectangle {
            objectName: "recentBand"
            width: list.width
            height: 41
            color: Theme.forward.band
            TextLabel {
                x: 15
                y: 0
                height: 40
                verticalAlignment: Text.AlignVCenter
                text: Tr.tr("最近聊天")
                color: Theme.forward.bandTitle
                font: Fonts.bold(14)
            }
            Item {
                objectName: "newChatButton"
                anchors.right: parent.right
                anchors.rightMargin: 20
                width: Math.max(120, newChat.implicitWidth)
                height: 40
                TextLabel {
                    id: newChat
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: "+ " + Tr.tr("创建新的聊天")
                    color: Theme.forward.newChat
                    font: Fonts.system(14)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.controller.addChatActon()
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.white
            }
        }

        delegate: ForwardTargetRow {
            required property int index
            required property var model
            objectName: "forwardRow" + index
            width: list.width
            title: model.title
            avatar: model.avatar
            avatarImage: model.avatarImage
            muted: model.muted
            pinned: model.pinned
            onTapped: root.controller.selectRow(index)
        }
    }
}
