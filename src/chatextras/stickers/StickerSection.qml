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
            delegate: StickerTileDelegate {
                namePrefix: root.objectName + "Set"
                placeholder: "h1.jpg"
                onTapped: (index) => root.tileTapped(index)
            }
        }
        Item {
            objectName: root.objectName + "SeeMore"
            x: root.seeMoreX
            y: root.seeMoreY
            width: 150
            height: 40
            TextLabel {
                x: 36
                y: 10
                width: 80
                height: 30
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: Tr.tr("查看更多")
                color: Theme.stickers.seeMore
                font: Fonts.named("Helvetica", 16)
            }
            Icon {
                x: 115
                y: 14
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
