import QtQuick
import IMClient.UI

// The password change of the account-safety screen: the account number, the old, new and
// confirmed passwords (masked, each with a visibility button), the hint, "忘记旧密码" and "完成".
Rectangle {
    id: root
    required property SetingttmsgViewController controller
    color: Theme.settings.background

    MouseArea {
        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }
    Column {
        width: root.width
        topPadding: 15
        TextLabel {
            objectName: "passwordNote"
            x: 20
            width: root.width - 40
            height: 40
            wrapMode: Text.Wrap
            text: Tr.tr("设置密码后,可以通过密码登录")
            color: Theme.black
            font: Fonts.named("Helvetica", 14)
        }
        Rectangle {
            x: 20
            width: root.width - 40
            height: 1
            color: Theme.separator
        }
        LineField {
            objectName: "accountRow"
            inputName: "accountInput"
            width: root.width
            caption: Tr.tr("IMClient") + Tr.tr("号")
            placeholder: Tr.tr("请输入%1号").arg(Tr.tr("IMClient"))
            text: root.controller.chatid
            readOnly: true
            textColor: Theme.textSecondary
        }
        LineField {
            objectName: "oldRow"
            inputName: "oldInput"
            width: root.width
            caption: Tr.tr("旧密码")
            placeholder: Tr.tr("请填写旧密码")
            secure: true
            text: root.controller.oldText
            onEdited: t => root.controller.oldText = t
        }
        LineField {
            objectName: "newRow"
            inputName: "newInput"
            width: root.width
            caption: Tr.tr("新密码")
            placeholder: Tr.tr("请填写新密码")
            secure: true
            text: root.controller.newText
            onEdited: t => root.controller.newText = t
        }
        LineField {
            objectName: "confirmRow"
            inputName: "confirmInput"
            width: root.width
            caption: Tr.tr("确认密码")
            placeholder: Tr.tr("请填写确认密码")
            secure: true
            text: root.controller.confirmText
            onEdited: t => root.controller.confirmText = t
        }
        TextLabel {
            objectName: "passwordHint"
            x: 20
            width: root.width - 40
            height: 40
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            text: Tr.tr("密码至少8个字符,同时包含字母和数字")
            color: Theme.textMuted
            font: Fonts.named("Helvetica", 12)
        }
        Item { width: 1; height: 5 }
        TextButton {
            objectName: "forgetButton"
            x: 20
            width: 200
            height: 30
            alignment: Text.AlignLeft
            fontSize: 12
            title: Tr.tr("忘记旧密码")
            onClicked: root.controller.forgetClick()
        }
        Item { width: 1; height: 40 }
        Rectangle {
            objectName: "submitButton"
            x: 20
            width: root.width - 40
            height: 35
            radius: 3
            color: submitArea.pressed || root.controller.submitting ? Theme.brandPressed : Theme.brand
            TextLabel {
                anchors.centerIn: parent
                text: Tr.tr("完成")
                color: Theme.white
                font: Fonts.named("Helvetica", 14)
            }
            MouseArea {
                id: submitArea
                objectName: "submitArea"
                anchors.fill: parent
                onClicked: root.controller.submitClick()
            }
        }
    }
}
