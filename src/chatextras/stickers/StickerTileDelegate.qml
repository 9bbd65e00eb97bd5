import QtQuick
import IMClient.UI

// A sticker tile as a list delegate: the tile's roles (place, side, picture) from the model, the
// tile view inside, named namePrefix + its index; a tap reports the index.
Item {
    id: tile
    required property real tileX
    required property real tileY
    required property real side
    required property var picture
    required property bool loaded
    required property int tileIndex
    property string namePrefix
    property string placeholder: "default_avatar"
    signal tapped(int index)

    x: tileX
    y: tileY
    width: side
    height: side

    StickerTileView {
        objectName: tile.namePrefix + tile.tileIndex
        anchors.fill: parent
        picture: tile.picture
        loaded: tile.loaded
        placeholder: tile.placeholder
        onTapped: tile.tapped(tile.tileIndex)
    }
}
