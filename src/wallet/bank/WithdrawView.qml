import QtQuick
import IMClient.UI
import IMClient.Wallet

// The withdrawal: the card line, the amount with the available balance and "全部提现", "提 现";
// the card sheet from below and the fee pop-up with the pay-password cells.
Rectangle {
    id: root
    required property WithdrownumViewController controller
    color: Theme.walletHome.canvas

    Rectangle {
        id: cardPanel
        x: 20; y: 30
        width: parent.width - 40
        height: 80
        color: Theme.walletHome.panel
        TextLabel { x: 15; y: 15; text: Tr.tr("到账卡"); font: Fonts.system(13); color: Theme.black }
        TextLabel {
            objectName: "cardLine"
            x: 100; y: 15
            width: parent.width - 140
            horizontalAlignment: Text.AlignRight
            text: root.controller.cardLine
            font: Fonts.system(13)
            color: Theme.black
            elide: Text.ElideRight
        }
        Icon { name: "row_chevron"; size: 18; anchors.right: parent.right; anchors.rightMargin: 14; y: 16 }
        TextLabel { y: 48; width: parent.width; horizontalAlignment: Text.AlignHCenter; text: Tr.tr("24小时内到账"); font: Fonts.system(13); color: Theme.walletHome.caption }
        TapHandler { onTapped: root.controller.bankClick() }
    }
    Rectangle {
        x: 20; y: 110
        width: parent.width - 40
        height: 250
        color: Theme.white
        TextLabel { x: 15; y: 15; text: Tr.tr("提现金额"); font: Fonts.system(15); color: Theme.black }
        TextLabel { x: 18; y: 55; text: root.controller.currency; font: Fonts.system(30); color: Theme.black }
        WalletField {
            x: 50; y: 55
            width: parent.width - 70
            inputName: "amountField"
            fontSize: 20
            inputHints: Qt.ImhFormattedNumbersOnly
            text: root.controller.amount
            onEdited: (t) => root.controller.editAmount(t)
        }
        Rectangle { x: 30; y: 92; width: parent.width - 60; height: 1; color: Theme.separator }
        Row {
            x: 18; y: 112
            TextLabel { text: root.controller.availableCaption; font: Fonts.system(13); color: Theme.black }
            TextLabel { objectName: "available"; text: " " + root.controller.available; font: Fonts.system(13); color: Theme.walletHome.billGold }
        }
        TextLabel {
            objectName: "allButton"
            x: 18; y: 137; height: 30
            verticalAlignment: Text.AlignVCenter
            text: Tr.tr("全部提现")
            font: Fonts.system(13)
            color: Theme.brand
            TapHandler { onTapped: root.controller.allClick() }
        }
        Rectangle {
            objectName: "withdrawButton"
            x: 30; y: 182
            width: parent.width - 60
            height: 38
            radius: 5
            color: root.controller.buttonOn ? Theme.walletHome.buttonOn : Theme.walletHome.panel
            TextLabel { anchors.centerIn: parent; text: Tr.tr("提 现"); font: Fonts.system(18); color: Theme.white }
            TapHandler { enabled: root.controller.buttonOn; onTapped: root.controller.withdrowClick() }
        }
    }

    // The card sheet.
    Rectangle {
        anchors.fill: parent
        visible: root.controller.sheetOpen
        color: Theme.walletHome.scrim
        TapHandler { onTapped: root.controller.exitClick() }
        Rectangle {
            objectName: "cardSheet"
            y: parent.height - 385
            width: parent.width
            height: 385
            color: Theme.white
            TapHandler {}
            TextLabel { y: 15; width: parent.width; horizontalAlignment: Text.AlignHCenter; text: Tr.tr("选择到账银行卡"); font: Fonts.system(18); color: Theme.black }
            ListView {
                id: sheetList
                y: 40
                width: parent.width
                height: 240
                clip: true
                model: root.controller.cards
                delegate: BankCardRow {
                    width: sheetList.width
                    icon: model.icon
                    bankName: model.title
                    lastFour: model.amount
                    onTapped: root.controller.chooseCard(index)
                }
            }
            Rectangle {
                objectName: "newCardButton"
                x: 50; y: 290
                width: parent.width - 100
                height: 45
                radius: 8
                border.color: Theme.separator
                TextLabel { anchors.centerIn: parent; text: Tr.tr("使用新卡提现"); font: Fonts.system(18); color: Theme.black }
                TapHandler { onTapped: root.controller.addnewbankClick() }
            }
        }
    }

    // The fee pop-up.
    Rectangle {
        anchors.fill: parent
        visible: root.controller.popupOpen
        color: Theme.walletHome.popupScrim
        TapHandler { onTapped: root.controller.closeDlg() }
        Rectangle {
            objectName: "feePopup"
            x: 30
            y: (parent.height - 320) / 2 - 50
            width: parent.width - 60
            height: 320
            radius: 10
            color: Theme.white
            TapHandler {}
            Icon { objectName: "closePopup"; name: "pin_close"; size: 20; x: 15; y: 20
                   TapHandler { onTapped: root.controller.closeDlg() } }
            TextLabel { y: 20; width: parent.width; horizontalAlignment: Text.AlignHCenter; text: Tr.tr("请输入付款密码"); font: Fonts.system(18); color: Theme.black }
            TextLabel { y: 60; width: parent.width; horizontalAlignment: Text.AlignHCenter; text: Tr.tr("提款"); font: Fonts.system(18); color: Theme.black }
            TextLabel { objectName: "arriving"; y: 100; width: parent.width; horizontalAlignment: Text.AlignHCenter; text: root.controller.arriving; font: Fonts.system(30); color: Theme.black }
            Rectangle { x: 15; y: 162; width: parent.width - 30; height: 1; color: Theme.separator }
            TextLabel { x: 20; y: 172; height: 30; verticalAlignment: Text.AlignVCenter; text: Tr.tr("服务费"); font: Fonts.system(15); color: Theme.black }
            TextLabel { objectName: "fee"; anchors.right: parent.right; anchors.rightMargin: 18; y: 172; height: 30; verticalAlignment: Text.AlignVCenter
                        text: root.controller.fee; font: Fonts.system(15); color: Theme.black }
            TextLabel { x: 20; y: 212; height: 30; verticalAlignment: Text.AlignVCenter; text: Tr.tr("费率"); font: Fonts.system(15); color: Theme.black }
            TextLabel { objectName: "rate"; anchors.right: parent.right; anchors.rightMargin: 18; y: 212; height: 30; verticalAlignment: Text.AlignVCenter
                        text: root.controller.rate; font: Fonts.system(15); color: Theme.black }
            SafetyPswView {
                id: pin
                objectName: "pinEntry"
                x: 20; y: 262
                width: parent.width - 40
                length: root.controller.pinLength
                onDigitTyped: (d) => root.controller.typeDigit(d)
                onDeleted: root.controller.deleteDigit()
            }
        }
    }
}
