import QtQuick
import IMClient.UI

// The all-members grid: the blue band with the search field, then the tiles five a row (each
// a fifth of the width less 10, 20 higher than wide; insets 10, rows 5 apart) with the
// load-more footer.
Rectangle {
    id: root
    required property var controller
    color: Theme.white

    Rectangle {
        id: band
        width: root.width
        height: 50
        color: Theme.brand
        MemberSearchField {
            objectName: "gridSearch"
            x: 7
            y: 10
            width: parent.width - 14
            height: 30
            placeholder: Tr.tr("搜索群成员")
            text: root.controller.searchText
            onEdited: (t) => root.controller.searchText = t
            onAccepted: root.controller.searchReturn(text)
        }
    }

    GridView {
        id: grid
        objectName: "memberGrid"
        readonly property real itemWidth: root.width / 5 - 10
        x: 10
        y: 60
        width: root.width - 20
        height: root.height - y
        clip: true
        cellWidth: width / 5
        cellHeight: itemWidth + 20 + 5
        model: root.controller.tiles
        delegate: Item {
            id: cell
            required property string tileId
            required property int kind
            required property string name
            required property string avatar
            required property string badge
            width: grid.cellWidth
            height: grid.cellHeight
            GroupAllMemCell {
                objectName: "memberTile"
                anchors.horizontalCenter: parent.horizontalCenter
                width: grid.itemWidth
                height: grid.itemWidth + 20
                nameWidth: grid.cellWidth
                kind: cell.kind
                name: cell.name
                avatar: cell.avatar
                badge: cell.badge
                onTapped: root.controller.selectTile(cell.tileId)
            }
        }
        footer: LoadMoreFooter {
            objectName: "gridFooter"
            width: grid.width
            footerState: root.controller.footerState
            onLoad: root.controller.loadMore()
        }
        onAtYEndChanged: if (atYEnd && count > 0 && root.controller.footerState === 0) root.controller.loadMore()
    }
}
