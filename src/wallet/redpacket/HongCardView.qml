import QtQuick
import IMClient.UI
import IMClient.Wallet

// The send-red-packet screen: the red title bar, the type bar (group chats), amount, count,
// the hint, the greeting, "塞钱进红包", and the pay-password pop-up over it all.
Rectangle {
    id: root
    required property HongCardController controller
    color: Theme.redPacket.canvas

    TapHandler { onTapped: root.forceActiveFocus() }

    RedTitleBar {
        id: bar
        title: Tr.tr("发红包")
        onBack: root.controller.back()
    }

    Rectangle {
        id: kinds
        objectName: "kindBar"
        y: bar.height
        width: parent.width
        height: 42
        color: Theme.redPacket.field
        visible: root.controller.group
        Repeater {
            model: [Tr.tr("口令红包"), Tr.tr("手气红包"), Tr.tr("普通红包")]
            Item {
                objectName: "kind" + index
                x: index * kinds.width / 3
                width: kinds.width / 3
                height: kinds.height
                TextLabel {
                    anchors.centerIn: parent
                    text: modelData
                    font: Fonts.system(14)
                    color: root.controller.kind === index ? Theme.redPacket.kindSelected : Theme.redPacket.kindNormal
                }
                TapHandler { onTapped: root.controller.selectKind(index) }
            }
        }
        Rectangle {
            x: root.controller.kind * kinds.width / 3
            y: kinds.height - 2
            width: kinds.width / 3
            height: 2
            color: Theme.redPacket.kindLine
            Behavior on x { enabled: UiSettings.animations; NumberAnimation { duration: 200 } }
        }
    }

    Column {
        y: bar.height + 42 + (root.controller.group ? 20 : 0)
        width: parent.width
        spacing: 20

        RedFormLine {
            objectName: "amount"
            leftText: "    " + root.controller.amountLabel + "    "
            rightText: "   " + Tr.tr("元") + "   "
            placeholder: Tr.tr("输入金额")
            inputHints: Qt.ImhFormattedNumbersOnly
            text: root.controller.amount
            accept: function(t) { return root.controller.editAmount(t) }
        }
        RedFormLine {
            objectName: "count"
            visible: root.controller.group
            leftText: "    " + Tr.tr("红包个数") + "    "
            rightText: "   " + Tr.tr("个") + "   "
            placeholder: Tr.tr("输入红包个数")
            inputHints: Qt.ImhDigitsOnly
            text: root.controller.count
            accept: function(t) { return root.controller.editCount(t) }
        }
        TextLabel {
            objectName: "hint"
            x: 20
            height: 20
            verticalAlignment: Text.AlignVCenter
            text: root.controller.hint
            font: Fonts.system(14)
            color: Theme.redPacket.hint
        }
        RedFormLine {
            objectName: "greeting"
            alignRight: false
            editable: root.controller.canEditPrompt
            placeholder: root.controller.defaultGreeting
            text: root.controller.greeting
            accept: function(t) { return root.controller.editGreeting(t) }
        }
        Item { width: 1; height: 20 }
        Rectangle {
            objectName: "sendButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            height: 35
            color: Theme.redPacket.bar
            TextLabel {
                anchors.centerIn: parent
                text: Tr.tr("塞钱进红包")
                font: Fonts.bold(14)
                color: Theme.redPacket.barText
            }
            TapHandler { onTapped: root.controller.clickSendRedEnvelopes() }
        }
    }

    // The pay-password pop-up.
    Rectangle {
        objectName: "pinPopup"
        anchors.fill: parent
        visible: root.controller.pinState !== HongCardController.PinHidden
        color: Theme.scrim
        onVisibleChanged: if (visible) pin.forceActiveFocus()
        TapHandler {}
        Rectangle {
            x: 30
            y: (parent.height - height) / 2 - 60
            width: parent.width - 60
            height: 200
            radius: 10
            color: Theme.redPacket.popup
            Item {
                objectName: "pinClose"
                x: 5; y: 5; width: 40; height: 40
                visible: root.controller.pinState === HongCardController.PinEntering
                Icon { anchors.centerIn: parent; name: "pin_close"; size: 18 }
                TapHandler { onTapped: root.controller.closePin() }
            }
            TextLabel {
                objectName: "pinTitle"
                y: 20; width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Tr.tr("支付密码")
                font: Fonts.named("Helvetica", 18)
                color: Theme.redPacket.popupTitle
            }
            SafetyPswView {
                id: pin
                objectName: "pinEntry"
                x: 20; y: 70; width: parent.width - 40; height: 45
                length: root.controller.pinLength
                visible: root.controller.pinState === HongCardController.PinEntering
                onDigitTyped: (digit) => root.controller.typePinDigit(digit)
                onDeleted: root.controller.deletePinDigit()
            }
            TextLabel {
                objectName: "pinProgress"
                y: 80; width: parent.width
                horizontalAlignment: Text.AlignHCenter
                visible: root.controller.pinState !== HongCardController.PinEntering
                text: root.controller.pinState === HongCardController.PinPaid ? Tr.tr("验证成功") : Tr.tr("提交中...")
                font: Fonts.system(16)
                color: root.controller.pinState === HongCardController.PinPaid ? Theme.redPacket.paid : Theme.redPacket.popupTitle
            }
        }
    }
}
