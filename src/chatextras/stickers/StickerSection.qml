import QtQuick
import IMClient.UI
import IMClient.ChatExtras

// One section of the store's sets: its title, its covers (placed by the controller) and the
// "查看更多" button at the controller's place.
Item {
    id: root
    property real labelY
    property real containerY
    property real containerHeight
    property real sectionWidth
    property string title
    property StickerTileModel tiles
    property real seeMoreX
    property real seeMoreY
    signal seeMore()
    signal tileTapped(int index)

    height: containerY + containerHeight

    TextLabel {
        objectName: root.objectName + "Title"
        x: 20
        y: root.labelY
        width: 80
        height: 30
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: root.title
        color: Theme.stickers.sectionTitle
        font: Fonts.named("Helvetica", 14)
    }
    Item {
        x: 20
        y: root.containerY
        width: root.sectionWidth
        height: root.containerHeight

        Repeater {
            model: root.tiles
            delegate: StickerTileView {
                required property real tileX
                required property real tileY
                required property real side
                required property var picture
                required property bool loaded
                required property int tileIndex
                objectName: root.objectName + "Set" + tileIndex
                x: tileX
                y: tileY
                width: side
                height: side
                placeholder: "h1.jpg"
                onTapped: root.tileTapped(tileIndex)
            }
        }
        Item {
            objectName: root.objectName + "SeeMore"
            x: root.seeMoreX
            y: root.seeMoreY
            width: 150
            height: 40
            TextLabel {
                x: 50
                y: 10
                width: 80
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: Tr.tr("查看更多")
                color: Theme.stickers.seeMore
                font: Fonts.named("Helvetica", 16)
            }
            Icon {
                x: 120
                y: 14
                width: 10
                height: 20
                size: 20
                name: "right_arrow"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.seeMore()
            }
        }
    }
}
