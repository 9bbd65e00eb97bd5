import QtQuick
import IMClient.UI

// The older nickname screen: one framed field; "保存" is in the bar.
Rectangle {
    id: root
    required property NicknameViewController controller
    color: Theme.white

    Rectangle {
        x: 20
        y: 50
        width: root.width - 40
        height: 40
        radius: 3
        color: Theme.white
        border.width: 1
        border.color: Theme.separator
        TextInput {
            id: input
            objectName: "nicknameInput"
            x: 8
            width: parent.width - 16
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            font: Fonts.named("Helvetica", 16)
            color: Theme.black
            onTextEdited: root.controller.text = text
            Component.onCompleted: text = root.controller.text
        }
        TextLabel {
            visible: input.text.length === 0 && input.preeditText.length === 0
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.tr("请输入昵称")
            color: Theme.textMuted
            font: Fonts.named("Helvetica", 16)
        }
    }
}
