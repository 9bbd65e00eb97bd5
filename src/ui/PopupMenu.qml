import QtQuick
import IMClient.UI

// An anchored menu of {title, image} entries over the area it fills (put it over the screen): the
// menu's top right corner sits under `anchorItem`'s bottom right corner (or at `menuRight`,
// `menuTop` without one), kept inside the area. A tap outside closes it (`closed`); a tap on an
// entry reports its index (`chosen`, from 0). Rows and width follow the font scale.
//   PopupMenu { anchors.fill: parent; open: controller.menuOpen; entries: controller.menuItems
//               onChosen: (index) => controller.chooseMenuItem(index + 1); onClosed: controller.closeMenu() }
Item {
    id: root
    required property var entries
    property bool open: false
    property Item anchorItem
    property real menuRight: width - 8
    property real menuTop: 4
    property int fontSize: 15
    readonly property Item menu: menu
    signal chosen(int index)
    signal closed()

    visible: open
    z: 20

    // Fixed geometry on the font scale: rows 50 x scale high, the menu 150 x scale wide, the icon
    // a third of the row inset by as much, the title 10 to its right, 105 x scale wide.
    readonly property real rowHeight: 50 * Fonts.scale
    readonly property real iconSize: rowHeight / 3
    readonly property real titleWidth: 105 * Fonts.scale

    function place() {
        let right = root.menuRight
        let top = root.menuTop
        if (root.anchorItem) {
            const corner = root.anchorItem.mapToItem(root, root.anchorItem.width, root.anchorItem.height)
            right = corner.x
            top = corner.y
        }
        menu.x = Math.max(4, Math.min(right, root.width - 4) - menu.width)
        menu.y = Math.max(0, Math.min(top, root.height - menu.height))
    }
    onOpenChanged: if (open) place()
    onWidthChanged: if (open) place()
    Component.onCompleted: if (open) place()

    MouseArea {
        objectName: "popupMenuShade"
        anchors.fill: parent
        onClicked: root.closed()
    }
    Rectangle {
        id: menu
        objectName: "popupMenu"
        width: 150 * Fonts.scale
        height: column.height
        radius: 4
        color: Theme.kit.menu
        onWidthChanged: if (root.open) root.place()
        onHeightChanged: if (root.open) root.place()

        Column {
            id: column
            width: parent.width
            Repeater {
                id: rows
                model: root.entries
                delegate: Rectangle {
                    id: row
                    required property var modelData
                    required property int index
                    readonly property bool hasImage: modelData.image !== undefined && modelData.image.length > 0
                    objectName: "popupMenuItem" + index
                    width: column.width
                    height: root.rowHeight
                    color: rowArea.pressed ? Theme.kit.menuPressed : "transparent"
                    radius: menu.radius
                    Icon {
                        id: icon
                        visible: row.hasImage
                        x: root.iconSize
                        y: root.iconSize
                        name: row.hasImage ? row.modelData.image : ""
                        size: root.iconSize
                        color: Theme.kit.menuText
                    }
                    TextLabel {
                        id: label
                        objectName: "popupMenuTitle"
                        x: row.hasImage ? icon.x + icon.width + 10 : root.iconSize
                        y: 3
                        width: root.titleWidth
                        height: row.height - 6
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        // Shrinks to fit: as many lines as it takes, inside the row.
                        fontSizeMode: Text.Fit
                        minimumPixelSize: 8
                        color: Theme.kit.menuText
                        font: Fonts.system(root.fontSize)
                        text: row.modelData.title
                    }
                    Rectangle {
                        visible: row.index < rows.count - 1
                        x: 16
                        anchors.bottom: parent.bottom
                        width: parent.width - 32
                        height: Theme.separatorWidth
                        color: Theme.kit.menuLine
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        onClicked: root.chosen(row.index)
                    }
                }
            }
        }
    }
}
