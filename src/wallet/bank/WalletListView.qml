import QtQuick
import IMClient.UI
import IMClient.Wallet

// The consumption records, the small change and the top-ups: pull down for page 1 again, the end
// of the list for the next page; the top-ups in four columns with "查 看".
Rectangle {
    id: root
    required property WalletListViewController controller
    readonly property bool recharge: controller.kind === WalletListViewController.Recharge
    color: Theme.white

    Rectangle {
        id: strip
        visible: root.recharge
        width: parent.width
        height: root.recharge ? 45 : 0
        color: Theme.walletHome.canvas
        Repeater {
            model: [Tr.tr("时间"), Tr.tr("金额"), Tr.tr("状态"), Tr.tr("详情")]
            TextLabel { x: index * strip.width / 4; y: 12; width: strip.width / 4; horizontalAlignment: Text.AlignHCenter
                        text: modelData; font: Fonts.system(15); color: Theme.walletHome.label }
        }
    }
    ListView {
        id: list
        objectName: "records"
        anchors { top: strip.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        model: root.controller.rows
        onAtYEndChanged: if (atYEnd && count > 0 && !root.controller.noMoreData) root.controller.loadMore()
        onDragEnded: if (contentY - originY < -60) root.controller.refresh()
        delegate: Item {
            width: list.width
            height: 60
            readonly property real column: width / 4
            // top-ups
            Item {
                visible: root.recharge
                anchors.fill: parent
                TextLabel { x: 5; y: 10; width: column - 10; horizontalAlignment: Text.AlignHCenter; text: model.title; font: Fonts.system(14); color: Theme.black }
                TextLabel { x: 5; y: 30; width: column - 10; horizontalAlignment: Text.AlignHCenter; text: model.detail; font: Fonts.system(14); color: Theme.black }
                TextLabel { x: column; y: 20; width: column; horizontalAlignment: Text.AlignHCenter; text: model.amount; font: Fonts.system(15); color: Theme.black }
                TextLabel { x: 2 * column; y: 20; width: column; horizontalAlignment: Text.AlignHCenter; text: model.extra; font: Fonts.system(15); color: Theme.black }
                Rectangle {
                    objectName: "seeButton" + index
                    x: 3 * column + (column - 60) / 2; y: 15
                    width: 60; height: 30
                    radius: 5
                    color: Theme.walletHome.buttonOn
                    TextLabel { anchors.centerIn: parent; text: Tr.tr("查 看"); font: Fonts.system(15); color: Theme.white }
                    TapHandler { onTapped: root.controller.seeClick(index) }
                }
            }
            // movements
            Item {
                visible: !root.recharge
                anchors.fill: parent
                TextLabel { x: 15; y: 8; width: parent.width - 150; text: model.title; font: Fonts.system(15); color: Theme.black; elide: Text.ElideRight }
                TextLabel { x: 15; y: 34; text: model.detail; font: Fonts.system(13); color: Theme.walletHome.expenseTime }
                TextLabel { anchors.right: parent.right; anchors.rightMargin: 15; y: 8; text: model.amount; font: Fonts.system(14)
                            color: model.gold ? Theme.walletHome.moneyIn : Theme.black }
                TextLabel { anchors.right: parent.right; anchors.rightMargin: 15; y: 34; text: model.extra; font: Fonts.system(13); color: Theme.walletHome.refund }
            }
            Rectangle { x: 10; anchors.bottom: parent.bottom; width: parent.width - 20; height: 1; color: Theme.walletHome.table }
        }
    }
    TextLabel {
        objectName: "emptyLabel"
        visible: root.controller.empty
        anchors.centerIn: parent
        text: Tr.tr("暂无记录")
        font: Fonts.system(15)
        color: Theme.textSecondary
    }
}
