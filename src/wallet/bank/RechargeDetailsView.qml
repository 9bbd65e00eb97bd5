import QtQuick
import IMClient.UI
import IMClient.Wallet

// One top-up: the amount, its status and six rows.
Rectangle {
    id: root
    required property RechargeDetailsViewController controller
    color: Theme.white
    TextLabel { y: 20; width: parent.width; horizontalAlignment: Text.AlignHCenter; text: root.controller.amount; font: Fonts.system(26); color: Theme.black }
    TextLabel { y: 55; width: parent.width; horizontalAlignment: Text.AlignHCenter; text: root.controller.status; font: Fonts.system(15); color: Theme.black }
    DetailRows { y: 90; width: parent.width; height: parent.height - 90; rowHeight: 60; nameWidth: 100; model: root.controller.rows }
}
