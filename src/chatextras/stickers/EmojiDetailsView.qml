import QtQuick
import IMClient.UI
import IMClient.ChatExtras

// One sticker set: its name, the add button ("添 加" / "已经添加") and its stickers; a tap on a
// sticker opens the pop-up with "添加到收藏".
Rectangle {
    id: root
    required property EmojiDetailsViewController controller
    color: Theme.stickers.background

    Binding {
        target: root.controller
        property: "screenWidth"
        value: root.width
    }

    TextLabel {
        objectName: "setName"
        x: 20
        y: 20
        width: 80
        height: 30
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: root.controller.emojiSetName
        color: Theme.stickers.setName
        font: Fonts.named("Helvetica", 14)
    }
    Rectangle {
        objectName: "addButton"
        x: root.width - 82
        y: 20
        width: 70
        height: 30
        radius: 5
        color: Theme.stickers.addButton
        TextLabel {
            objectName: "addButtonTitle"
            anchors.centerIn: parent
            width: parent.width - 4
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: root.controller.added ? Tr.tr("已经添加") : Tr.tr("添 加")
            color: Theme.stickers.addButtonText
            font: Fonts.named("Helvetica", 14)
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.controller.uploadClick()
        }
    }

    StickerGridView {
        objectName: "sticker"
        y: 60
        width: root.width
        height: Math.max(0, root.height - y)
        tiles: root.controller.stickers
        gridHeight: root.controller.gridHeight
        onTileTapped: (index) => root.controller.iconClick(index)
    }

    StickerPopup {
        objectName: "stickerPopup"
        anchors.fill: parent
        open: root.controller.popupOpen
        picture: root.controller.popupPicture
        loaded: root.controller.popupLoaded
        actionText: Tr.tr("添加到收藏")
        onCancel: root.controller.cancelClick()
        onAction: root.controller.addClick()
    }
}
