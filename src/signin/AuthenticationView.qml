import QtQuick
import IMClient.UI
import IMClient.SignIn

// The real-name gate: legal name and ID-card number, "开始刷脸认证" and "退出登录".
Rectangle {
    id: root
    required property AuthenticationViewController controller
    color: Theme.white

    // No bar over the gate: its title is drawn here.
    TextLabel {
        objectName: "authTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 30
        text: root.controller.title
        color: Theme.textStrong
        font: Fonts.bold(20)
    }
    TextLabel {
        id: nameLabel
        x: 20
        y: 100
        width: 80
        height: 40
        verticalAlignment: Text.AlignVCenter
        text: Tr.tr("用户姓名:")
        color: Theme.text
        font: Fonts.system(16)
    }
    TextInput {
        id: nameField
        objectName: "authName"
        anchors.left: nameLabel.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 20
        y: nameLabel.y
        height: 40
        verticalAlignment: TextInput.AlignVCenter
        readOnly: !root.controller.canEdit
        text: root.controller.name
        color: root.controller.canEdit ? Theme.text : Theme.textDisabled
        font: Fonts.system(16)
        clip: true
        onTextEdited: root.controller.name = text
        TextLabel {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: nameField.text.length === 0 && nameField.preeditText.length === 0
            text: Tr.tr("请输入姓名(必填)")
            color: Theme.textMuted
            font: Fonts.system(16)
        }
    }
    Rectangle {
        x: nameField.x
        y: nameField.y + 40
        width: nameField.width
        height: 1
        color: Theme.hairline
    }
    TextLabel {
        id: idLabel
        x: 20
        y: nameLabel.y + 70
        width: 80
        height: 40
        verticalAlignment: Text.AlignVCenter
        text: Tr.tr("身份证号:")
        color: Theme.text
        font: Fonts.system(16)
    }
    TextInput {
        id: idField
        objectName: "authIdCard"
        x: nameField.x
        width: nameField.width
        y: idLabel.y
        height: 40
        verticalAlignment: TextInput.AlignVCenter
        readOnly: !root.controller.canEdit
        text: root.controller.idCard
        color: root.controller.canEdit ? Theme.text : Theme.textDisabled
        font: Fonts.system(16)
        clip: true
        onTextEdited: { if (!root.controller.idCardEdited(text)) undo() }
        TextLabel {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: idField.text.length === 0 && idField.preeditText.length === 0
            text: Tr.tr("请输入身份证号(必填)")
            color: Theme.textMuted
            font: Fonts.system(16)
        }
    }
    Rectangle {
        x: idField.x
        y: idField.y + 40
        width: idField.width
        height: 1
        color: Theme.hairline
    }
    TextButton {
        id: startButton
        objectName: "authStart"
        x: 25
        y: idField.y + 80
        width: root.width - 50
        height: 42
        radius: 8
        color: Theme.brand
        opacity: root.controller.startEnabled ? 1 : 0.6
        enabled: root.controller.startEnabled
        title: Tr.tr("开始刷脸认证")
        titleColor: Theme.white
        fontSize: 18
        onClicked: root.controller.getCertifyId()
    }
    TextButton {
        objectName: "authLogout"
        x: 25
        y: startButton.y + 72
        width: root.width - 50
        height: 42
        radius: 8
        color: Theme.brand
        title: Tr.tr("退出登录")
        titleColor: Theme.white
        fontSize: 18
        onClicked: root.controller.logout()
    }
}
