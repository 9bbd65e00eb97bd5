import QtQuick
import IMClient.UI
import IMClient.Wallet

// The wallet home: the blue header card (avatar, nickname, user id, balance and its refresh
// button), top-up and withdraw under it, and the menu of four rows in two groups.
Rectangle {
    id: root
    required property MyWalletViewController controller
    color: Theme.walletHome.table

    Flickable {
        anchors.fill: parent
        contentHeight: menu.y + menu.height + 20
        Rectangle {
            id: header
            width: parent.width
            height: 230
            color: Theme.white
            Rectangle {
                id: card
                x: 10; y: 8
                width: parent.width - 20
                height: 150
                radius: 5
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.walletHome.cardTop }
                    GradientStop { position: 1; color: Theme.walletHome.cardBottom }
                }
            }
            AvatarImage {
                objectName: "walletAvatar"
                x: 20; y: 30
                width: 70; height: 70
                radius: 5
                source: root.controller.avatarpath
            }
            TextLabel {
                objectName: "walletName"
                x: 100; y: 28
                width: parent.width - 115
                height: 25
                text: root.controller.username
                font: Fonts.system(17)
                color: Theme.white
                elide: Text.ElideRight
            }
            TextLabel {
                objectName: "walletId"
                x: 100; y: 58
                width: parent.width - 115
                height: 20
                text: root.controller.idLine
                font: Fonts.system(14)
                color: Theme.white
                elide: Text.ElideRight
            }
            Row {
                x: 100; y: 83
                height: 20
                TextLabel { text: Tr.tr("余额") + ": "; font: Fonts.system(15); color: Theme.white }
                TextLabel { objectName: "walletBalance"; text: root.controller.balance; font: Fonts.system(15); color: Theme.walletHome.gold }
                TextLabel { text: " " + Tr.tr("元"); font: Fonts.system(15); color: Theme.white }
                Item {
                    width: 30; height: 20
                    Icon {
                        objectName: "refreshButton"
                        anchors.centerIn: parent
                        name: "wallet_num_refresh_btn"
                        size: 20
                        rotation: root.controller.refreshTurns * 180
                        Behavior on rotation { NumberAnimation { duration: 500 } }
                    }
                    TapHandler { onTapped: root.controller.refreshClick() }
                }
            }
            Rectangle { y: 158; width: parent.width; height: 1; color: Theme.white }
            Repeater {
                model: [{ title: Tr.tr("充值"), icon: "wallet_recharge" }, { title: Tr.tr("提现"), icon: "wallet_withdraw" }]
                Item {
                    objectName: index === 0 ? "topUpButton" : "withdrawButton"
                    x: index * header.width / 2
                    y: 159
                    width: header.width / 2
                    height: header.height - 159
                    Row {
                        anchors.centerIn: parent
                        spacing: 10
                        Icon { name: modelData.icon; size: 22; anchors.verticalCenter: parent.verticalCenter }
                        TextLabel { text: modelData.title; font: Fonts.system(16); color: Theme.brand; anchors.verticalCenter: parent.verticalCenter }
                    }
                    TapHandler { onTapped: index === 0 ? root.controller.topuClick() : root.controller.withdrawClick() }
                }
            }
            Rectangle { x: (parent.width - 1) / 2; y: 177; width: 1; height: 40; color: Theme.walletHome.divider }
        }
        Column {
            id: menu
            y: header.height + 10
            width: parent.width
            spacing: 10
            Column {
                width: parent.width
                DisclosureRow { objectName: "menuRow0"; width: parent.width; height: 55; icon: "wallet_bankcard"; title: Tr.tr("银行卡"); onTapped: root.controller.menuClick(0) }
                DisclosureRow { objectName: "menuRow1"; width: parent.width; height: 55; icon: "wallet_pay_password"; title: Tr.tr("支付密码"); onTapped: root.controller.menuClick(1) }
                DisclosureRow { objectName: "menuRow2"; width: parent.width; height: 55; icon: "wallet_recharge_record"; title: Tr.tr("账单明细"); separator: false; onTapped: root.controller.menuClick(2) }
            }
            DisclosureRow { objectName: "menuRow3"; width: parent.width; height: 55; icon: "wallet_safe_ensure"; title: Tr.tr("安全保障"); separator: false; onTapped: root.controller.menuClick(3) }
        }
    }
}
