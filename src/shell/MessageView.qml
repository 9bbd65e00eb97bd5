import QtQuick
import IMClient.UI
import IMClient.Shell

// The messages tab: the conversation list, or the empty hint when there is none.
Rectangle {
    id: root
    property MessageViewController controller
    color: "#FFFFFF"

    ListView {
        objectName: "conversationList"
        anchors.fill: parent
        visible: root.controller !== null && !root.controller.empty
        clip: true
        model: root.controller ? root.controller.conversations : null
        delegate: ConversationRow {
            title: model.title
            messagePrefix: model.messagePrefix
            messageText: model.messageText
            timeText: model.timeText
            badgeVisible: model.badgeVisible
            badgeText: model.badgeText
            badgeColor: model.badgeColor
            muted: model.muted
            pinned: model.pinned
            width: ListView.view.width
        }
    }
    Text {
        objectName: "emptyHint"
        anchors.centerIn: parent
        visible: root.controller !== null && root.controller.empty
        color: "#A5A7A5"
        font: Fonts.system(16)
        text: root.controller ? root.controller.emptyHint : ""
    }
}
