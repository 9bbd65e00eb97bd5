import QtQuick
import IMClient.UI
import IMClient.Wallet

// Adding a card: the heading and the notice, the holder and the number, "提 交".
Rectangle {
    id: root
    required property AddBankcardViewController controller
    color: Theme.walletHome.canvas

    TapHandler { onTapped: root.forceActiveFocus() }
    TextLabel {
        y: 40
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: Tr.tr("添加银行卡")
        font: Fonts.system(22)
        color: Theme.walletHome.label
    }
    TextLabel {
        x: 30; y: 75
        width: parent.width - 60
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Tr.tr("请绑定持卡人本人的银行卡,务必填写真实姓名")
        font: Fonts.system(12)
        color: Theme.walletHome.notice
    }
    Column {
        id: form
        x: 30; y: 120
        width: parent.width - 60
        Rectangle { width: parent.width; height: 1; color: Theme.separator }
        Repeater {
            model: [{ label: Tr.tr("持卡人"), hint: Tr.tr("请务必填写真实姓名"), name: "nameField" },
                    { label: Tr.tr("卡号"), hint: Tr.tr("持卡人本人银行卡号"), name: "numberField" }]
            Column {
                width: form.width
                Item {
                    width: parent.width
                    height: 50
                    TextLabel { anchors.verticalCenter: parent.verticalCenter; text: modelData.label; font: Fonts.system(15); color: Theme.walletHome.label }
                    WalletField {
                        x: 70
                        width: parent.width - 70
                        anchors.verticalCenter: parent.verticalCenter
                        inputName: modelData.name
                        placeholder: modelData.hint
                        inputHints: index === 1 ? Qt.ImhDigitsOnly : Qt.ImhNone
                        text: index === 0 ? root.controller.name : root.controller.number
                        onEdited: (t) => index === 0 ? root.controller.editName(t) : root.controller.editNumber(t)
                    }
                }
                Rectangle { width: parent.width; height: 1; color: Theme.separator }
            }
        }
    }
    Rectangle {
        objectName: "submitButton"
        x: 30
        y: form.y + form.height + 90
        width: parent.width - 60
        height: 45
        radius: 8
        color: root.controller.submitting ? Theme.brandPressed : Theme.brand
        TextLabel { anchors.centerIn: parent; text: Tr.tr("提 交"); font: Fonts.system(18); color: Theme.white }
        TapHandler { onTapped: root.controller.nextClick() }
    }
}
