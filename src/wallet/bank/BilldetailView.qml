import QtQuick
import IMClient.UI
import IMClient.Wallet

// One bill: the type's icon, the title and the amount, then the rows the server filled in.
Rectangle {
    id: root
    required property BilldetailViewController controller
    color: Theme.white

    Rectangle {
        x: (parent.width - 46) / 2; y: 20
        width: 46; height: 46
        radius: 23
        color: Theme.walletHome.table
        Icon { anchors.centerIn: parent; name: root.controller.icon; size: 30 }
    }
    TextLabel { y: 81; width: parent.width; horizontalAlignment: Text.AlignHCenter; text: root.controller.context; font: Fonts.system(16); color: Theme.walletHome.month }
    TextLabel { objectName: "billMoney"; y: 110; width: parent.width; horizontalAlignment: Text.AlignHCenter; text: root.controller.money; font: Fonts.bold(25); color: Theme.black }
    Rectangle { x: 20; y: 175; width: parent.width - 40; height: 1; color: Theme.separator }
    DetailRows {
        objectName: "detailRows"
        y: 190
        width: parent.width
        height: parent.height - 190
        nameWidth: 120
        model: root.controller.rows
    }
}
