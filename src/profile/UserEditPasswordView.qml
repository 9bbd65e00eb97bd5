import QtQuick
import IMClient.UI

// The profile editors' password change: three captioned masked fields, the hint and
// "忘记旧密码？"; "保存" is in the bar.
Rectangle {
    id: root
    required property UserEditPasswordViewController controller
    color: Theme.white

    MouseArea {
        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }
    Column {
        x: 15
        width: root.width - 30
        topPadding: 15
        spacing: 12
        Repeater {
            model: [
                { caption: Tr.tr("原密码："), placeholder: Tr.tr("请输入旧密码"), key: "oldText", name: "oldInput" },
                { caption: Tr.tr("新密码："), placeholder: Tr.tr("请输入新密码"), key: "newText", name: "newInput" },
                { caption: Tr.tr("确认新密码："), placeholder: Tr.tr("再次确认新密码"), key: "confirmText", name: "confirmInput" }
            ]
            delegate: Column {
                required property var modelData
                width: parent.width
                spacing: 6
                TextLabel {
                    text: modelData.caption
                    color: Theme.textTitle
                    font: Fonts.system(15)
                }
                Rectangle {
                    width: parent.width
                    height: 44
                    radius: 5
                    color: Theme.white
                    border.width: 1
                    border.color: Theme.separator
                    TextInput {
                        id: field
                        objectName: modelData.name
                        x: 10
                        width: parent.width - 20
                        anchors.verticalCenter: parent.verticalCenter
                        clip: true
                        echoMode: TextInput.Password
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                        font: Fonts.system(15)
                        color: Theme.black
                        onTextEdited: root.controller[modelData.key] = text
                    }
                    TextLabel {
                        visible: field.text.length === 0
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.placeholder
                        color: Theme.textMuted
                        font: Fonts.system(15)
                    }
                }
            }
        }
        TextLabel {
            objectName: "passwordHint"
            width: parent.width
            wrapMode: Text.Wrap
            text: Tr.tr("密码必须至少6个字符，可使用特殊符号。")
            color: Theme.textSecondary
            font: Fonts.system(14)
        }
        TextButton {
            objectName: "forgetButton"
            width: 200
            height: 30
            alignment: Text.AlignLeft
            fontSize: 13
            titleColor: Theme.danger
            title: Tr.tr("忘记旧密码？")
            onClicked: root.controller.forgetClick()
        }
    }
}
