import QtQuick
import IMClient.UI
import IMClient.Wallet

// The bank cards: the "新增银行卡" bar and the cards, each with "删 除".
Rectangle {
    id: root
    required property BankcardViewController controller
    color: Theme.walletHome.canvas

    Rectangle {
        objectName: "addCardBar"
        x: 10; y: 10
        width: parent.width - 20
        height: 60
        radius: 5
        color: Theme.white
        TextLabel { x: 20; anchors.verticalCenter: parent.verticalCenter; text: Tr.tr("新增银行卡"); font: Fonts.system(16); color: Theme.walletHome.title }
        Icon { name: "icon_add"; size: 18; anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter } }
        TapHandler { onTapped: root.controller.bankClick() }
    }
    ListView {
        id: list
        objectName: "cards"
        anchors { top: parent.top; topMargin: 80; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        model: root.controller.cards
        delegate: BankCardRow {
            width: list.width
            icon: model.icon
            bankName: model.title
            lastFour: model.amount
            actionTitle: Tr.tr("删 除")
            onAction: root.controller.delbankClick(index)
        }
    }
}
