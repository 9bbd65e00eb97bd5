import QtQuick
import IMClient.UI

// The bound phone: a picture, the number, the contact-matching note and two buttons.
Rectangle {
    id: root
    required property PhoneNumberViewController controller
    color: Theme.settings.background

    Icon {
        objectName: "phonePicture"
        name: "account"
        size: 120
        anchors.horizontalCenter: parent.horizontalCenter
        y: 75
    }
    Column {
        y: 235
        width: root.width
        spacing: 4
        TextLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.tr("绑定的手机号: ") + "13800000000"
            color: Theme.textBody
            font: Fonts.named("Helvetica", 15)
        }
        TextLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.tr("已启用手机通讯录匹配,点击下方按纽可查看")
            color: Theme.textSecondary
            font: Fonts.named("Helvetica", 13)
        }
        TextLabel {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.tr("手机通讯录中哪些朋友注册了%1").arg(Tr.tr("IMClient"))
            color: Theme.textSecondary
            font: Fonts.named("Helvetica", 13)
        }
    }
    DoneButton {
        objectName: "contactButton"
        x: 30
        y: 340
        width: root.width - 60
        height: 40
        title: Tr.tr("查看手机通讯录")
        onClicked: root.controller.contactClick()
    }
    Rectangle {
        objectName: "changeButton"
        x: 30
        y: 390
        width: root.width - 60
        height: 40
        radius: 5
        color: Theme.white
        TextLabel {
            anchors.centerIn: parent
            text: Tr.tr("更换手机号")
            color: Theme.brand
            font: Fonts.named("Helvetica", 16)
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.controller.changeClick()
        }
    }
}
