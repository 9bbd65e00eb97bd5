import QtQuick
import IMClient.UI

// The nickname editor: one line on white with its clear button; "取消" and "完成" in the bar.
Rectangle {
    id: root
    required property UserEditNicknameViewController controller
    color: Theme.settings.background

    MouseArea {
        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }
    Rectangle {
        width: root.width
        height: 50
        color: Theme.white
        TextInput {
            id: input
            objectName: "nicknameInput"
            x: 10
            width: parent.width - 50
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            font: Fonts.system(15)
            color: Theme.black
            // What the screen kept replaces the edit (an edit past the limit goes back whole).
            onTextEdited: {
                root.controller.edit(text, false)
                if (text !== root.controller.text) text = root.controller.text
            }
            Component.onCompleted: text = root.controller.text
        }
        Connections {
            target: root.controller
            function onTextChanged() {
                if (input.text !== root.controller.text) input.text = root.controller.text
            }
        }
        TextLabel {
            visible: input.text.length === 0 && input.preeditText.length === 0
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            text: root.controller.placeholder
            color: Theme.textMuted
            font: Fonts.system(15)
        }
        Item {
            objectName: "clearButton"
            x: parent.width - 36
            width: 30
            height: 50
            visible: input.text.length > 0
            Icon {
                anchors.centerIn: parent
                name: "textflied_clear"
                size: 18
            }
            MouseArea {
                objectName: "clearArea"
                anchors.fill: parent
                onClicked: root.controller.delClick()
            }
        }
    }
}
