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
        delegate: StickerTileView {
            required property real tileX
            required property real tileY
            required property real side
            required property var picture
            required property bool loaded
            required property int tileIndex
            objectName: root.objectName + tileIndex
            x: tileX
            y: tileY
            width: side
            height: side
            onTapped: root.tileTapped(tileIndex)
        }
    }
}
