import QtQuick
import IMClient.UI
import IMClient.Wallet

// The red-packet detail: the red top with the sender's avatar, "<name>的红包", the greeting, the
// user's amount (or the packet's state), the summary line, and one row per receiver. The back
// button and "红包记录" lie over the red top.
Rectangle {
    id: root
    required property OpenHongCardController controller
    color: Theme.white

    ListView {
        id: list
        objectName: "receivers"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.controller.rows
        header: Rectangle {
            width: list.width
            height: 330
            color: Theme.redPacket.headerBackground
            Rectangle {
                id: top
                width: parent.width
                height: 120
                color: Theme.redPacket.headerTop
                Icon { anchors.centerIn: parent; anchors.verticalCenterOffset: -10; name: "detail_red_icon"; size: 40 }
            }
            Avatar {
                id: avatar
                objectName: "senderAvatar"
                anchors.horizontalCenter: parent.horizontalCenter
                y: top.height - 30
                size: 80
                radius: 3
                source: root.controller.avatar
            }
            TextLabel {
                id: sender
                objectName: "senderLine"
                x: 10; width: parent.width - 20; height: 30
                y: avatar.y + avatar.height + 5
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: root.controller.sender
                font: Fonts.system(16)
                color: Theme.redPacket.amount
                elide: Text.ElideRight
            }
            TextLabel {
                id: greeting
                objectName: "greetingLine"
                x: 10; width: parent.width - 20; height: 20
                y: sender.y + sender.height + 5
                horizontalAlignment: Text.AlignHCenter
                text: root.controller.greeting
                font: Fonts.system(14)
                color: Theme.redPacket.amount
                elide: Text.ElideRight
            }
            Row {
                objectName: "amountLine"
                anchors.horizontalCenter: parent.horizontalCenter
                y: greeting.y + greeting.height + 10
                height: 40
                TextLabel {
                    objectName: "amountText"
                    anchors.baseline: yuan.baseline
                    text: root.controller.myAmount.length > 0 ? root.controller.myAmount : root.controller.statusLine
                    font: root.controller.myAmount.length > 0 ? Fonts.named("HelveticaNeue-Bold", 30) : Fonts.system(16)
                    color: Theme.redPacket.amount
                }
                TextLabel {
                    id: yuan
                    y: 14
                    visible: root.controller.myAmount.length > 0
                    text: Tr.tr("元")
                    font: Fonts.system(13)
                    color: Theme.redPacket.amount
                }
            }
            Rectangle {
                width: parent.width
                height: 25
                anchors.bottom: parent.bottom
                color: Theme.redPacket.summaryBackground
                TextLabel {
                    objectName: "summaryLine"
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    text: root.controller.summary
                    font: Fonts.system(14)
                    color: Theme.redPacket.summary
                    elide: Text.ElideRight
                }
            }
        }
        delegate: Item {
            width: list.width
            height: 80
            Avatar {
                id: rowAvatar
                x: 15
                anchors.verticalCenter: parent.verticalCenter
                size: 60
                radius: 8
                source: model.avatar
            }
            TextLabel {
                id: name
                x: rowAvatar.x + rowAvatar.width + 10
                y: rowAvatar.y
                width: Math.min(implicitWidth, 130)
                height: 33
                verticalAlignment: Text.AlignVCenter
                text: model.name
                font: Fonts.system(14)
                color: Theme.redPacket.amount
                elide: Text.ElideRight
            }
            TextLabel {
                objectName: "bestMark"
                x: name.x + name.width + 10
                y: name.y; height: name.height; width: 80
                verticalAlignment: Text.AlignVCenter
                text: model.best ? Tr.tr("手气最佳") : ""
                font: Fonts.system(14)
                color: Theme.redPacket.best
            }
            TextLabel {
                x: name.x
                y: name.y + name.height
                height: rowAvatar.y + rowAvatar.height - y
                verticalAlignment: Text.AlignVCenter
                text: model.time
                font: Fonts.system(13)
                color: Theme.redPacket.time
            }
            TextLabel {
                anchors.right: parent.right
                anchors.rightMargin: 15
                y: name.y; height: name.height
                width: Math.min(implicitWidth, 120)
                verticalAlignment: Text.AlignVCenter
                text: model.amount
                font: Fonts.system(14)
                color: Theme.redPacket.amount
            }
        }
    }

    Item {
        objectName: "redBackButton"
        x: 5; y: 2; width: 40; height: 40
        Icon { anchors.centerIn: parent; name: "back_withe"; size: 18 }
        TapHandler { onTapped: root.controller.back() }
    }
    Item {
        objectName: "recordsButton"
        x: parent.width - width; y: 2; width: Math.max(130, records.implicitWidth + 30); height: 40
        TextLabel {
            id: records
            anchors.centerIn: parent
            text: Tr.tr("红包记录")
            font: Fonts.system(16)
            color: Theme.redPacket.barText
        }
        TapHandler { onTapped: root.controller.pushRed() }
    }
}
