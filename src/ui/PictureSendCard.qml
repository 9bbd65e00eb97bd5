import QtQuick
import IMClient.UI

// The confirmation card of a picture share on the pop-up presenter: the picture (a QImage from the
// controller; a picture mark until it has one) above "取消" and "发送". A tap on the shade or the
// close button reports `closed`, the buttons `cancel` and `send`.
//   PictureSendCard { anchors.fill: parent; open: controller.cardOpen; image: controller.cardImage
//                     onCancel: controller.cancelClick(); onSend: controller.sendClick(); onClosed: controller.cancelClick() }
PopupCard {
    id: root
    property var image
    signal cancel()
    signal send()

    cardWidth: 200
    cardHeight: 200

    Rectangle {
        anchors.fill: parent
        color: Theme.kit.card

        Rectangle {
            x: 20
            y: 15
            width: 160
            height: 120
            color: Theme.kit.cardPictureBack
            Icon {
                anchors.centerIn: parent
                visible: !picture.hasImage
                name: "card_picture"
                size: 48
            }
            CardPicture {
                id: picture
                objectName: "cardPicture"
                anchors.fill: parent
                image: root.image
            }
        }
        Rectangle { x: 0; y: 160; width: 200; height: 1; color: Theme.kit.cardLine }
        Rectangle { x: 100; y: 160; width: 1; height: 40; color: Theme.kit.cardLine }
        Item {
            objectName: "cardCancel"
            x: 0
            y: 161
            width: 100
            height: 39
            TextLabel {
                anchors.centerIn: parent
                width: parent.width - 8
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: Tr.tr("取消")
                color: Theme.kit.cardCancel
                font: Fonts.system(16)
            }
            MouseArea {
                anchors.fill: parent
                enabled: root.open
                onClicked: root.cancel()
            }
        }
        Item {
            objectName: "cardSend"
            x: 101
            y: 161
            width: 99
            height: 39
            TextLabel {
                anchors.centerIn: parent
                width: parent.width - 8
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: Tr.tr("发送")
                color: Theme.brand
                font: Fonts.system(16)
            }
            MouseArea {
                anchors.fill: parent
                enabled: root.open
                onClicked: root.send()
            }
        }
    }
}
