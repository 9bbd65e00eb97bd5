import QtQuick
import IMClient.UI

// A record row of two lines: the name and the signed amount, the date below (the red-packet
// records and the wallet's small-change list).
Item {
    id: root
    property string name
    property string amount
    property bool credit: false
    property string date
    property string second
    height: 58

    TextLabel {
        id: nameLine
        objectName: "recordName"
        x: 15; y: 10
        width: root.width - 120
        text: root.name
        font: Fonts.system(16)
        color: Theme.redPacket.amount
        elide: Text.ElideRight
    }
    TextLabel {
        objectName: "recordAmount"
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.verticalCenter: nameLine.verticalCenter
        text: root.amount
        font: Fonts.system(14)
        color: root.credit ? Theme.redPacket.received : Theme.redPacket.sent
    }
    TextLabel {
        id: dateLine
        objectName: "recordDate"
        x: 15
        y: nameLine.y + nameLine.height + 8
        text: root.date
        font: Fonts.system(12)
        color: Theme.redPacket.time
    }
    TextLabel {
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.verticalCenter: dateLine.verticalCenter
        text: root.second
        font: Fonts.system(14)
        color: Theme.redPacket.time
    }
    Rectangle {
        anchors.bottom: parent.bottom
        x: 15
        width: parent.width - 15
        height: 1
        color: Theme.redPacket.rowLine
    }
}
