import QtQuick
import IMClient.UI

// The long-press menu of a message: a dark grid of {icon, title} entries (at most five a row) over
// `target` (the bubble), with a small arrow pointing at it; below the bubble when there is no room
// above. A tap beside it closes it (`closed`), a tap on an entry reports its index (`chosen`).
Item {
    id: root
    property var entries: []
    property bool open: false
    property Item target
    // The area the menu must stay inside (the list's part of the view).
    property real topLimit: 0
    property real bottomLimit: height
    signal chosen(int index)
    signal closed()

    visible: open && entries.length > 0
    z: 30

    readonly property int columns: Math.min(5, Math.max(1, entries.length))
    readonly property int rowsCount: Math.ceil(entries.length / columns)
    readonly property real cellWidth: 58
    readonly property real cellHeight: 62
    readonly property real arrowSize: 7
    property bool below: false

    function place() {
        if (!root.target) return
        const box = root.target.mapToItem(root, 0, 0, root.target.width, root.target.height)
        const w = menu.width
        const h = menu.height + root.arrowSize + 4
        const centre = box.x + box.width / 2
        menu.x = Math.max(8, Math.min(root.width - 8 - w, centre - w / 2))
        root.below = box.y - h < root.topLimit + 4
        if (root.below)
            menu.y = Math.min(box.y + box.height + root.arrowSize + 4, root.bottomLimit - menu.height - 4)
        else
            menu.y = box.y - h
        arrow.x = Math.max(menu.x + 10, Math.min(menu.x + w - 10 - arrow.width, centre - arrow.width / 2))
    }
    // Once the bindings of the new entries (the menu's size) have settled.
    function placeLater() { if (root.open) Qt.callLater(root.place) }
    onOpenChanged: placeLater()
    onTargetChanged: placeLater()
    onEntriesChanged: placeLater()
    onWidthChanged: placeLater()
    onHeightChanged: placeLater()

    MouseArea {
        objectName: "messageMenuShade"
        anchors.fill: parent
        onPressed: root.closed()
    }

    Rectangle {
        id: menu
        objectName: "messageMenu"
        width: root.columns * root.cellWidth + 12
        height: root.rowsCount * root.cellHeight + 12
        radius: 8
        z: 1
        color: Theme.kit.menu
        onWidthChanged: root.placeLater()
        onHeightChanged: root.placeLater()
        MouseArea { anchors.fill: parent }  // taps between the entries stay on the menu

        Grid {
            x: 6
            y: 6
            columns: root.columns
            Repeater {
                model: root.entries
                delegate: Rectangle {
                    id: cell
                    required property var modelData
                    required property int index
                    objectName: "messageMenuItem" + index
                    width: root.cellWidth
                    height: root.cellHeight
                    radius: 6
                    color: cellArea.pressed ? Theme.kit.menuPressed : "transparent"
                    Icon {
                        id: icon
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 10
                        name: cell.modelData.image
                        size: 22
                        color: Theme.kit.menuText
                    }
                    TextLabel {
                        objectName: "messageMenuTitle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: icon.bottom
                        anchors.topMargin: 6
                        width: parent.width - 4
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.kit.menuText
                        font: Fonts.system(12)
                        text: cell.modelData.title
                    }
                    MouseArea {
                        id: cellArea
                        anchors.fill: parent
                        onClicked: root.chosen(cell.index)
                    }
                }
            }
        }
    }

    // The arrow at the bubble's side of the menu: a square turned by 45°, half under the menu.
    Rectangle {
        id: arrow
        width: root.arrowSize * 2
        height: width
        rotation: 45
        color: Theme.kit.menu
        y: root.below ? menu.y - height / 2 : menu.y + menu.height - height / 2
    }
}
