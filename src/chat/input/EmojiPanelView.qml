import QtQuick
import IMClient.UI
import IMClient.Chat

// The emoji and sticker panel: the tab row of the sets, the grid of the chosen set and, on the
// first tab, the delete button. Frames come from the panel's controller.
Rectangle {
    id: root
    required property EmojiView panel

    implicitWidth: panel.panelWidth
    implicitHeight: panel.panelHeight
    color: Theme.input.emojiPanel
    clip: true

    Rectangle {
        width: root.panel.panelWidth
        height: 50
        color: Theme.input.emojiTabs
    }
    Flickable {
        objectName: "emojiTabs"
        x: 0
        y: 0
        width: root.panel.panelWidth
        height: 50
        contentWidth: root.panel.tabContentWidth
        contentHeight: 50
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Repeater {
            model: root.panel.tabs
            delegate: Rectangle {
                required property var modelData
                required property int index
                objectName: "emojiTab" + index
                x: modelData.x
                y: modelData.y
                width: modelData.width
                height: modelData.height
                radius: 3
                clip: true
                color: index === root.panel.pageIndex ? Theme.input.emojiTabSelected : "transparent"

                Icon {
                    visible: parent.modelData.kind !== "cover"
                    anchors.fill: parent
                    anchors.margins: parent.modelData.kind === "favourites" ? 0 : 5
                    size: width
                    name: parent.modelData.icon
                }
                StickerPicture {
                    visible: parent.modelData.kind === "cover"
                    anchors.fill: parent
                    source: parent.modelData.kind === "cover" ? parent.modelData.cover : ""
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.panel.clickItemAction(parent.index)
                }
            }
        }
    }

    Item {
        id: pageArea
        x: root.panel.pageArea.x
        y: root.panel.pageArea.y
        width: root.panel.pageArea.width
        height: root.panel.pageArea.height

        Flickable {
            id: grid
            objectName: "emojiGrid"
            anchors.fill: parent
            contentWidth: width
            contentHeight: root.panel.gridContentHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Repeater {
                model: root.panel.cells
                delegate: Item {
                    id: cell
                    required property var modelData
                    required property int index
                    objectName: "emojiCell" + index
                    x: modelData.x
                    y: modelData.y
                    width: modelData.width
                    height: modelData.height

                    StickerPicture {
                        objectName: "emojiCellPicture"
                        x: 0
                        y: 0
                        width: cell.modelData.address ? root.panel.panelWidth * 0.16 : root.panel.panelWidth * 0.08
                        height: width
                        source: cell.modelData.image
                    }
                    TextLabel {
                        visible: cell.modelData.address
                        x: 0
                        y: root.panel.panelWidth * 0.16
                        width: root.panel.panelWidth * 0.16
                        height: root.panel.panelWidth * 0.05
                        text: cell.modelData.desc
                        font: Fonts.system(10)
                        color: Theme.input.emojiName
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.panel.didSelectItem(cell.index)
                    }
                }
            }
        }

        Rectangle {
            objectName: "emojiDelete"
            visible: root.panel.deleteButtonVisible
            x: root.panel.deleteButtonFrame.x
            y: root.panel.deleteButtonFrame.y
            width: root.panel.deleteButtonFrame.width
            height: root.panel.deleteButtonFrame.height
            radius: 3
            color: Theme.input.emojiDelete
            Icon {
                anchors.centerIn: parent
                size: 24
                name: "delegate"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.panel.delegateAction()
            }
        }
    }
}
