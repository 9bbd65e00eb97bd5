import QtQuick
import IMClient.UI

// The phone number change: the new number with its calling code, the SMS code with its button
// and countdown, and "确 定".
Rectangle {
    id: root
    required property ChangeNumberViewController controller
    color: Theme.white

    MouseArea {
        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }
    LineField {
        objectName: "phoneField"
        inputName: "phoneInput"
        y: 35
        width: root.width
        icon: "account"
        trailing: 70
        placeholder: Tr.tr("请输入手机号")
        text: root.controller.phone
        onEdited: t => root.controller.phone = t
    }
    Rectangle {
        objectName: "areaButton"
        x: root.width - 80
        y: 45
        width: 64
        height: 30
        radius: 3
        color: Theme.white
        Row {
            anchors.centerIn: parent
            spacing: 2
            TextLabel {
                objectName: "areaCode"
                anchors.verticalCenter: parent.verticalCenter
                text: root.controller.areaCode
                color: Theme.brand
                font: Fonts.named("Helvetica", 14)
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "area_down_arrow"
                size: 14
            }
        }
        MouseArea {
            objectName: "areaArea"
            anchors.fill: parent
            onClicked: root.controller.areaClick()
        }
    }
    LineField {
        objectName: "smsField"
        inputName: "smsInput"
        y: 85
        width: root.width
        icon: "code"
        trailing: 90
        placeholder: Tr.tr("验证码")
        text: root.controller.smsCode
        onEdited: t => root.controller.smsCode = t
    }
    Rectangle {
        objectName: "sendButton"
        x: root.width - 105
        y: 97
        width: 85
        height: 27
        radius: 5
        color: Theme.white
        border.width: 1
        border.color: root.controller.sendEnabled ? Theme.brand : Theme.textMuted
        TextLabel {
            objectName: "sendLabel"
            anchors.centerIn: parent
            text: root.controller.sendLabel
            color: root.controller.sendEnabled ? Theme.brand : Theme.textMuted
            font: Fonts.named("Helvetica", 12)
        }
        MouseArea {
            objectName: "sendArea"
            anchors.fill: parent
            enabled: root.controller.sendEnabled
            onClicked: root.controller.sendClick()
        }
    }
    Rectangle {
        objectName: "confirmButton"
        x: 30
        y: 175
        width: root.width - 60
        height: 44
        radius: 22
        color: confirmArea.pressed ? Theme.brandPressed : Theme.brand
        TextLabel {
            anchors.centerIn: parent
            text: Tr.tr("确 定")
            color: Theme.white
            font: Fonts.named("Helvetica", 15)
        }
        MouseArea {
            id: confirmArea
            objectName: "confirmArea"
            anchors.fill: parent
            onClicked: root.controller.loginClick()
        }
    }
}
