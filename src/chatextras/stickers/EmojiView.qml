import QtQuick
import IMClient.UI
import IMClient.ChatExtras

// The sticker store: the tab switch, the favourites in rows of four (a tap opens the pop-up with
// "取消收藏") and the new and hot sets with "查看更多". Every place comes from the controller.
Rectangle {
    id: root
    required property EmojiViewController controller
    color: Theme.stickers.background

    Binding {
        target: root.controller
        property: "screenWidth"
        value: root.width
    }

    // ---- the tab switch ----
    Rectangle {
        objectName: "tabSwitch"
        width: 240
        height: 30
        x: (root.width - width) / 2
        y: 15
        radius: 5
        color: "transparent"
        border.color: Theme.stickers.tab
        border.width: 1
        z: 2

        StickerTabHalf {
            objectName: "fineButton"
            x: 0
            leading: true
            selected: root.controller.favouritesShown
            text: Tr.tr("精选表情")
            onTapped: root.controller.fineClick()
        }
        StickerTabHalf {
            objectName: "moreButton"
            x: 120
            leading: false
            selected: !root.controller.favouritesShown
            text: Tr.tr("更多表情")
            onTapped: root.controller.moreClick()
        }
    }

    // ---- the favourites ----
    Flickable {
        objectName: "favouritesGrid"
        visible: root.controller.favouritesShown
        y: 70
        width: root.width
        height: Math.max(0, root.height - y)
        contentWidth: width
        contentHeight: root.controller.favouritesHeight
        clip: true

        Repeater {
            model: root.controller.favourites
            delegate: StickerTileDelegate {
                namePrefix: "favourite"
                onTapped: (index) => root.controller.iconClick(index)
            }
        }
    }

    // ---- the sets ----
    Flickable {
        objectName: "setsPage"
        visible: !root.controller.favouritesShown
        width: root.width
        height: root.height
        contentWidth: width
        contentHeight: root.controller.hotContainerY + root.controller.hotContainerHeight
        clip: true

        StickerSection {
            objectName: "newSection"
            width: root.width
            labelY: 65
            containerY: 95
            containerHeight: root.controller.newContainerHeight
            title: root.controller.newTitle
            tiles: root.controller.newSets
            seeMoreX: root.controller.seeMoreX
            seeMoreY: root.controller.newSeeMoreY
            sectionWidth: root.controller.sectionWidth
            onSeeMore: root.controller.newClick()
            onTileTapped: (index) => root.controller.moreNewbqClick(index)
        }
        StickerSection {
            objectName: "hotSection"
            width: root.width
            labelY: root.controller.hotLabelY
            containerY: root.controller.hotContainerY
            containerHeight: root.controller.hotContainerHeight
            title: root.controller.hotTitle
            tiles: root.controller.hotSets
            seeMoreX: root.controller.seeMoreX
            seeMoreY: root.controller.hotSeeMoreY
            sectionWidth: root.controller.sectionWidth
            onSeeMore: root.controller.hotClick()
            onTileTapped: (index) => root.controller.moreHotbqClick(index)
        }
    }

    StickerPopup {
        objectName: "favouritePopup"
        anchors.fill: parent
        open: root.controller.popupOpen
        picture: root.controller.popupPicture
        loaded: root.controller.popupLoaded
        actionText: Tr.tr("取消收藏")
        onCancel: root.controller.cancelClick()
        onAction: root.controller.delClick()
    }
}
