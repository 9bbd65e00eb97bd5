import QtQuick
import IMClient.UI
import IMClient.Chat
import IMClient.ChatDemos

// The input bar's page: a stand-in message area, the reply bar, the input bar, the open bottom
// panel and the recording overlay.
Rectangle {
    id: root
    required property InputBarDemo demo
    color: Theme.input.demoList

    Item {
        id: bottomBox
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: root.demo.bottomPanel === "" ? 0 : root.demo.bottomPanelHeight
        clip: true
        EmojiPanelView {
            objectName: "emojiPanel"
            visible: root.demo.bottomPanel === "emoji"
            width: parent.width
            height: root.demo.bottomPanelHeight
            panel: root.demo.emojiView
        }
        MoreMenuPanelView {
            objectName: "morePanel"
            visible: root.demo.bottomPanel === "more"
            width: parent.width
            height: root.demo.bottomPanelHeight
            panel: root.demo.moreView
        }
    }
    ChatInputToolbarView {
        id: bar
        objectName: "inputToolbar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomBox.top
        height: root.demo.toolbar.preferredDefaultHeight
        toolbar: root.demo.toolbar
    }
    ChatReplyBarView {
        objectName: "replyBar"
        visible: root.demo.replyShown
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bar.top
        height: 50
        reply: root.demo.replyView
    }

    VoiceRecordHUDView {
        anchors.fill: parent
        controller: root.demo.hud
    }
}
