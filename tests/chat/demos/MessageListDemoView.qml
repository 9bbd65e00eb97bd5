import QtQuick
import IMClient.UI
import IMClient.Chat
import IMClient.ChatDemos

// The sample conversation in the message list, under a plain title bar.
Rectangle {
    id: root
    required property MessageListDemo controller
    color: Theme.chatList.background

    Rectangle {
        id: bar
        width: parent.width
        height: 44
        color: Theme.white
        TextLabel {
            objectName: "demoTitle"
            anchors.centerIn: parent
            text: root.controller.title
            font: Fonts.bold(17)
            color: Theme.chatList.demoTitle
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.separator
        }
    }
    MessageListView {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        listModel: root.controller.model
    }
}
