import QtQuick
import IMClient.UI
import IMClient.ChatExtras

// The sticker management page: one row per month with its title, an arrow and its pictures
// (placed by the controller), on the grey page.
Rectangle {
    id: root
    required property EmojiManaViewController controller
    color: Theme.stickers.manaBackground

    ListView {
        id: list
        objectName: "months"
        y: 70
        width: root.width
        height: Math.max(0, root.height - y)
        clip: true
        interactive: contentHeight > height
        model: root.controller.months
        delegate: Rectangle {
            id: row
            required property string title
            required property int count
            required property real rowHeight
            required property real lineY
            objectName: "month_" + title
            width: list.width
            height: rowHeight
            color: Theme.stickers.background

            Icon {
                x: row.width - 45
                y: 24
                size: 20
                name: "right_arrow"
            }
            TextLabel {
                objectName: "monthTitle"
                x: 10
                y: 15
                width: 60
                height: 20
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: Tr.tr(row.title)
                color: Theme.stickers.manaTitle
                font: Fonts.named("Helvetica", 16)
            }
            Item {
                x: 80
                y: 18
                width: 280
                height: 100
                Repeater {
                    model: row.count
                    delegate: StickerTileView {
                        required property int index
                        objectName: "manaPicture" + index
                        x: root.controller.pictureOrigin(index).x
                        y: root.controller.pictureOrigin(index).y
                        width: 60
                        height: 90
                        placeholder: "h1.jpg"
                        onTapped: root.controller.imgClick(index)
                    }
                }
            }
            Rectangle {
                x: 30
                y: row.lineY
                width: row.width
                height: 1
                color: Theme.stickers.manaLine
            }
        }
    }
}
