import QtQuick
import IMClient.UI

// "加为好友": the greeting (at most 100 units, cut at a composed character once composition ends),
// the optional remark and "发送请求".
Rectangle {
    id: root
    required property var controller
    color: Theme.userInfo.card

    MouseArea {
        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }

    TextLabel {
        id: hint
        objectName: "sendHint"
        x: 29
        y: 16
        width: root.width - 29 - 15
        elide: Text.ElideRight
        text: root.controller.hint
        color: Theme.userInfo.caption
        font: Fonts.system(13)
    }
    Rectangle {
        id: greetingBox
        x: 29
        y: hint.y + hint.height + 5
        width: root.width - 58
        height: 87
        radius: 7
        color: Theme.userInfo.field
        clip: true
        TextEdit {
            id: greeting
            objectName: "greetingField"
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            color: Theme.userInfo.fieldText
            font: Fonts.system(15)
            Component.onCompleted: text = root.controller.greeting
            onTextChanged: root.controller.editGreeting(text, inputMethodComposing)
            onInputMethodComposingChanged: if (!inputMethodComposing) root.controller.editGreeting(text, false)
            // What the screen kept (cut to the limit) goes back into the field.
            Connections {
                target: root.controller
                function onGreetingChanged() {
                    if (!greeting.inputMethodComposing && greeting.text !== root.controller.greeting)
                        greeting.text = root.controller.greeting
                }
            }
        }
        TextLabel {
            x: 14
            y: 8
            width: parent.width - 28
            elide: Text.ElideRight
            visible: greeting.text.length === 0
            text: root.controller.hint
            color: Theme.textMuted
            font: Fonts.system(15)
        }
    }
    TextLabel {
        id: caption
        x: 29
        y: greetingBox.y + greetingBox.height + 18
        text: Tr.tr("设置备注")
        color: Theme.userInfo.caption
        font: Fonts.system(13)
    }
    Rectangle {
        id: remarkBox
        x: 29
        y: caption.y + caption.height + 5
        width: root.width - 58
        height: 51
        radius: 7
        color: Theme.userInfo.field
        clip: true
        TextInput {
            id: remark
            objectName: "sendRemarkField"
            x: 14
            width: parent.width - 28
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.userInfo.fieldText
            font: Fonts.system(15)
            clip: true
            Component.onCompleted: text = root.controller.remark
            onTextChanged: root.controller.editRemark(text)
        }
        TextLabel {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            visible: remark.text.length === 0
            text: Tr.tr("请输入备注")
            color: Theme.textMuted
            font: Fonts.system(15)
        }
    }
    Rectangle {
        objectName: "sendButton"
        x: 104
        y: remarkBox.y + remarkBox.height + 50
        width: Math.max(120, root.width - 208)
        anchors.horizontalCenter: parent.horizontalCenter
        height: 37
        radius: 4
        color: root.controller.sending ? Theme.userInfo.disabled : Theme.brand
        TextLabel {
            anchors.centerIn: parent
            text: Tr.tr("发送请求")
            color: Theme.white
            font: Fonts.bold(15)
        }
        MouseArea {
            objectName: "sendArea"
            anchors.fill: parent
            enabled: !root.controller.sending
            onClicked: root.controller.doSendRequest()
        }
    }
}
