import QtQuick
import IMClient.UI
import IMClient.ChatExtras

// A sticker grid in rows of four (the set lists, a set's stickers), placed by the controller,
// scrolling when it is taller than its place.
Flickable {
    id: root
    property StickerTileModel tiles
    property real gridHeight
    signal tileTapped(int index)

    contentWidth: width
    contentHeight: gridHeight
    clip: true

    Repeater {
        model: root.tiles
        delegate: StickerTileDelegate {
            namePrefix: root.objectName
            onTapped: (index) => root.tileTapped(index)
        }
    }
}
