import QtQuick
import IMClient.UI
import IMClient.ChatExtras

// "群发消息": the counts line, the recipients (read only, growing up to 200 points and then
// scrolling), the message field with its placeholder and the count of characters used out of
// 200, and the round "发送" button.
Rectangle {
    id: root
    required property FriendSendGroupMsgController controller
    color: Theme.massSend.background

    Connections {
        target: root.controller
        function onTextChanged() {
            if (message.text !== root.controller.text && !message.inputMethodComposing) message.text = root.controller.text
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: message.focus = false
    }
    TextLabel {
        id: prompt
        objectName: "massSendPrompt"
        x: 18
        y: 20
        width: root.width - 36
        elide: Text.ElideRight
        text: root.controller.promptText
        color: Theme.massSend.prompt
        font: Fonts.system(14)
    }
    Flickable {
        id: recipients
        objectName: "massSendRecipients"
        x: 9
        anchors.top: prompt.bottom
        anchors.topMargin: 10
        width: root.width - 18
        height: Math.min(200, names.implicitHeight)
        contentHeight: names.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        TextLabel {
            id: names
            width: recipients.width
            wrapMode: Text.Wrap
            text: root.controller.recipientsText
            color: Theme.text
            font: Fonts.system(15)
        }
    }
    Rectangle {
        id: box
        x: 9
        anchors.top: recipients.bottom
        anchors.topMargin: 20
        width: recipients.width
        height: 220
        radius: 5
        color: Theme.white
        clip: true
        TextEdit {
            id: message
            objectName: "massSendMessage"
            anchors.fill: parent
            anchors.margins: 8
            anchors.bottomMargin: 24
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            color: Theme.black
            font: Fonts.system(16)
            selectByMouse: true
            Component.onCompleted: message.text = root.controller.text
            onTextChanged: {
                root.controller.setText(message.text, message.inputMethodComposing)
                if (!message.inputMethodComposing && message.text !== root.controller.text)
                    message.text = root.controller.text
            }
            onInputMethodComposingChanged: {
                if (!message.inputMethodComposing) {
                    root.controller.setText(message.text, false)
                    if (message.text !== root.controller.text) message.text = root.controller.text
                }
            }
        }
        TextLabel {
            visible: message.text.length === 0 && !message.inputMethodComposing
            x: message.x
            y: message.y
            text: Tr.tr("输入消息")
            color: Theme.textMuted
            font: Fonts.system(16)
        }
        TextLabel {
            objectName: "massSendCounter"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            text: root.controller.counterText
            color: Theme.massSend.counter
            font: Fonts.system(12)
        }
    }
    Rectangle {
        objectName: "massSendButton"
        anchors.top: box.bottom
        anchors.topMargin: 20
        x: 20
        width: root.width - 40
        height: 40
        radius: 20
        color: root.controller.sending ? Theme.brandPressed : Theme.brand
        TextLabel {
            anchors.centerIn: parent
            text: Tr.tr("发送")
            color: Theme.white
            font: Fonts.system(16)
        }
        MouseArea {
            anchors.fill: parent
            enabled: !root.controller.sending
            onClicked: {
                message.focus = false
                root.controller.sendMsgAction222()
            }
        }
    }
}
