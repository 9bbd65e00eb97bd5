import QtQuick
import IMClient.UI

// Label and value rows of the wallet's detail pages.
ListView {
    id: list
    property real rowHeight: 35
    property real nameWidth: 90
    interactive: contentHeight > height
    clip: true
    delegate: Item {
        width: list.width
        height: list.rowHeight
        TextLabel { x: 20; width: list.nameWidth; anchors.verticalCenter: parent.verticalCenter; text: model.title
                    font: Fonts.system(13); color: Theme.walletHome.detailName; elide: Text.ElideRight }
        TextLabel { objectName: "detailValue"; x: 25 + list.nameWidth; width: parent.width - x - 20; anchors.verticalCenter: parent.verticalCenter
                    text: model.detail; font: Fonts.bold(13); color: Theme.walletHome.detailValue; elide: Text.ElideRight }
    }
}
