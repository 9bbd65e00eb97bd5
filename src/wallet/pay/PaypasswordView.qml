import QtQuick
import IMClient.UI
import IMClient.Wallet

// The pay-password screen: the heading, the step's instruction, the six-cell entry and "完成".
Rectangle {
    id: root
    required property PaypasswordViewController controller
    color: Theme.white

    Component.onCompleted: entry.forceActiveFocus()

    TextLabel {
        objectName: "heading"
        y: 30; width: parent.width; height: 30
        horizontalAlignment: Text.AlignHCenter
        text: root.controller.heading
        font: Fonts.named("Helvetica", 22)
        color: Theme.redPacket.pinTitle
    }
    TextLabel {
        objectName: "instruction"
        y: 75; width: parent.width; height: 20
        horizontalAlignment: Text.AlignHCenter
        text: root.controller.instruction
        font: Fonts.named("Helvetica", 15)
        color: Theme.redPacket.pinTitle
    }
    SafetyPswView {
        id: entry
        objectName: "pswView"
        x: 50; y: 150; width: parent.width - 100; height: 45
        length: root.controller.entryLength
        onDigitTyped: (digit) => root.controller.typeDigit(digit)
        onDeleted: root.controller.deleteDigit()
    }
    Rectangle {
        objectName: "pwdButton"
        x: 30; y: 210; width: parent.width - 60; height: 35
        radius: 5
        color: root.controller.buttonOn ? Theme.redPacket.buttonOn : Theme.redPacket.buttonOff
        TextLabel {
            anchors.centerIn: parent
            text: Tr.tr("完成")
            font: Fonts.named("Helvetica", 16)
            color: root.controller.buttonOn ? Theme.redPacket.buttonOnText : Theme.redPacket.buttonOffText
        }
        TapHandler {
            enabled: root.controller.buttonOn
            onTapped: root.controller.pwdClick()
        }
    }
}
