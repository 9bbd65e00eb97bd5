import QtQuick
import IMClient.UI

// The pop-up of one sticker on the pop-up presenter, without a close button: the picture above
// "取消" and the action (already looked up). "取消" and a tap on the shade report `cancel`.
//   StickerPopup { anchors.fill: parent; open: controller.popupOpen; picture: controller.popupPicture
//                  loaded: controller.popupLoaded; actionText: Tr.tr("取消收藏"); onCancel: controller.cancelClick(); onAction: controller.delClick() }
PopupCard {
    id: root
    property var picture
    property bool loaded: false
    property string actionText
    signal cancel()
    signal action()

    cardWidth: 300
    cardHeight: 180
    showsClose: false
    onClosed: root.cancel()

    Rectangle {
        anchors.fill: parent
        color: Theme.stickers.popup

        StickerTileView {
            objectName: "popupPicture"
            x: 100
            y: 21
            width: 100
            height: 100
            picture: root.picture
            loaded: root.loaded
        }
        Rectangle { x: 0; y: 140; width: 300; height: 1; color: Theme.stickers.popupLine }
        Rectangle { x: 150; y: 140; width: 1; height: 40; color: Theme.stickers.popupLine }
        Item {
            objectName: "popupCancel"
            x: 0
            y: 141
            width: 150
            height: 39
            TextLabel {
                anchors.centerIn: parent
                width: parent.width - 8
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: Tr.tr("取消")
                color: Theme.stickers.popupCancel
                font: Fonts.system(16)
            }
            MouseArea {
                anchors.fill: parent
                enabled: root.open
                onClicked: root.cancel()
            }
        }
        Item {
            objectName: "popupAction"
            x: 151
            y: 141
            width: 149
            height: 39
            TextLabel {
                anchors.centerIn: parent
                width: parent.width - 8
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: root.actionText
                color: Theme.stickers.popupAction
                font: Fonts.system(16)
            }
            MouseArea {
                anchors.fill: parent
                enabled: root.open
                onClicked: root.action()
            }
        }
    }
}
