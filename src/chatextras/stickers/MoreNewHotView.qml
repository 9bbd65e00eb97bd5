import QtQuick
import IMClient.UI
import IMClient.ChatExtras

// Every new or every hot sticker set as a grid of covers; a tap opens the set.
Rectangle {
    id: root
    required property MoreNewHotViewController controller
    color: Theme.stickers.background

    Binding {
        target: root.controller
        property: "screenWidth"
        value: root.width
    }

    StickerGridView {
        objectName: "set"
        y: 40
        width: root.width
        height: Math.max(0, root.height - y)
        tiles: root.controller.sets
        gridHeight: root.controller.gridHeight
        onTileTapped: (index) => root.controller.iconClick(index)
    }
}
