import QtQuick
import IMClient.UI
import IMClient.Wallet

// The bills: the blue title bar with the filter, the bills under month headers (pull down for
// page 1 again, the end of the list for the next page), and the order-type sheet.
Rectangle {
    id: root
    required property WthdrawViewController controller
    color: Theme.white

    Rectangle {
        id: bar
        width: parent.width
        height: 100
        color: Theme.brand
        Icon { objectName: "billsBack"; name: "white_close"; size: 18; x: 14; y: 20
               TapHandler { onTapped: root.controller.back() } }
        TextLabel { y: 18; width: parent.width; horizontalAlignment: Text.AlignHCenter; text: Tr.tr("账单"); font: Fonts.system(18); color: Theme.white }
        Row {
            objectName: "filterButton"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 62
            spacing: 2
            TextLabel { objectName: "billtype"; text: root.controller.billtype; font: Fonts.system(14); color: Theme.white; anchors.verticalCenter: parent.verticalCenter }
            Icon { name: "white_arrow"; size: 20; anchors.verticalCenter: parent.verticalCenter }
            TapHandler { onTapped: root.controller.appearClick() }
        }
    }
    ListView {
        id: list
        objectName: "bills"
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        model: root.controller.bills
        onAtYEndChanged: if (atYEnd && count > 0 && !root.controller.noMoreData) root.controller.loadMore()
        onDragEnded: if (contentY - originY < -60) root.controller.refresh()
        delegate: Rectangle {
            width: list.width
            height: model.month.length > 0 ? 100 : 60
            color: Theme.white
            Rectangle {
                visible: model.month.length > 0
                width: parent.width
                height: 40
                color: Theme.walletHome.table
                TextLabel { x: 15; anchors.verticalCenter: parent.verticalCenter; text: model.month; font: Fonts.system(16); color: Theme.walletHome.month }
            }
            Item {
                y: model.month.length > 0 ? 40 : 0
                width: parent.width
                height: 60
                Icon { x: 15; y: 10; size: 36; name: model.icon }
                TextLabel { x: 65; y: 8; width: parent.width - 190; text: model.title; font: Fonts.system(15); color: Theme.walletHome.billTitle; elide: Text.ElideRight }
                TextLabel { x: 65; y: 34; text: model.detail; font: Fonts.system(13); color: Theme.walletHome.billTime }
                TextLabel { anchors.right: parent.right; anchors.rightMargin: 15; y: 8; text: model.amount; font: Fonts.system(14)
                            color: model.gold ? Theme.walletHome.billGold : Theme.black }
                TextLabel { anchors.right: parent.right; anchors.rightMargin: 15; y: 34; text: model.extra; font: Fonts.system(13); color: Theme.walletHome.refund }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.walletHome.table }
            }
            TapHandler { onTapped: root.controller.rowClick(index) }
        }
    }
    TextLabel {
        visible: list.count === 0
        anchors.centerIn: list
        text: Tr.tr("暂无记录")
        font: Fonts.system(15)
        color: Theme.textSecondary
    }

    Rectangle {
        anchors.fill: parent
        visible: root.controller.sheetOpen
        color: Theme.walletHome.scrim
        TapHandler { onTapped: root.controller.exitClick() }
        Rectangle {
            objectName: "typeSheet"
            y: parent.height - 318
            width: parent.width
            height: 318
            color: Theme.walletHome.canvas
            TapHandler {}
            TextLabel { y: 20; width: parent.width; horizontalAlignment: Text.AlignHCenter; text: Tr.tr("选择交易类型"); font: Fonts.system(15); color: Theme.black }
            Grid {
                x: 10; y: 50
                width: parent.width - 20
                columns: 3
                rowSpacing: 9
                Repeater {
                    model: root.controller.types
                    Item {
                        width: (root.width - 20) / 3
                        height: 60
                        Rectangle {
                            objectName: "typeTile" + index
                            anchors { fill: parent; margins: 5 }
                            radius: 4
                            color: root.controller.selectedType === index ? Theme.brand : Theme.white
                            TextLabel { anchors.centerIn: parent; width: parent.width - 6; horizontalAlignment: Text.AlignHCenter
                                        wrapMode: Text.Wrap; maximumLineCount: 2; text: model.title; font: Fonts.system(14)
                                        color: root.controller.selectedType === index ? Theme.white : Theme.walletHome.tileText }
                        }
                        TapHandler { onTapped: root.controller.chooseType(index) }
                    }
                }
            }
            Rectangle {
                y: 268
                width: parent.width
                height: 50
                color: Theme.white
                TextLabel { anchors.centerIn: parent; text: Tr.tr("取消"); font: Fonts.system(15); color: Theme.black }
                TapHandler { onTapped: root.controller.exitClick() }
            }
        }
    }
}
