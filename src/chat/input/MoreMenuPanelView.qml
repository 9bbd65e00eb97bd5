import QtQuick
import IMClient.UI
import IMClient.Chat

// The more panel: pages of function buttons that scroll sideways and the page indicator below.
Item {
    id: root
    required property MoreMenuView panel

    implicitWidth: panel.screenWidth
    implicitHeight: panel.panelHeight

    Flickable {
        id: scroller
        objectName: "moreScroll"
        x: root.panel.scrollFrame.x
        y: root.panel.scrollFrame.y
        width: root.panel.scrollFrame.width
        height: root.panel.scrollFrame.height
        contentWidth: root.panel.contentWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // Paging: a drag ends on the nearest page.
        onMovementEnded: {
            const page = Math.round(contentX / width)
            contentX = Math.max(0, Math.min(page * width, contentWidth - width))
            root.panel.scrollViewDidEndDecelerating(contentX)
        }

        Repeater {
            model: root.panel.items
            delegate: Item {
                id: item
                required property var modelData
                required property int index
                objectName: "moreItem" + index
                x: modelData.x
                y: modelData.y
                width: modelData.width
                height: modelData.height

                Rectangle {
                    x: item.modelData.buttonX
                    y: 0
                    width: item.modelData.buttonSide
                    height: width
                    radius: 8
                    color: Theme.input.moreIconBack
                    border.width: 0.5
                    border.color: Theme.input.moreIconBorder
                    // An icon name, or a downloaded picture (an image provider's address).
                    readonly property bool picture: item.modelData.normal.startsWith("image://")
                    Icon {
                        visible: !parent.picture
                        anchors.fill: parent
                        anchors.margins: 5 + parent.width * 0.12
                        size: width
                        name: parent.picture ? "" : press.pressed && item.modelData.highlight !== "" ? item.modelData.highlight : item.modelData.normal
                    }
                    Image {
                        objectName: "webMenuIcon"
                        visible: parent.picture
                        anchors.fill: parent
                        anchors.margins: 5 + parent.width * 0.12
                        source: parent.picture ? item.modelData.normal : ""
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                    }
                    MouseArea {
                        id: press
                        objectName: "moreItemButton"
                        anchors.fill: parent
                        onClicked: root.panel.menuItemButtonAction(item.index)
                    }
                }
                TextLabel {
                    x: 0
                    y: item.modelData.labelY
                    width: item.modelData.labelWidth
                    height: item.modelData.labelHeight
                    text: item.modelData.title
                    font: Fonts.system(12)
                    color: Theme.input.moreTitle
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }

    Row {
        objectName: "morePageControl"
        visible: !root.panel.pageControlHidden
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.panel.pageControlFrame.y + (root.panel.pageControlFrame.height - 7) / 2
        spacing: 9
        Repeater {
            model: root.panel.numberOfPages
            delegate: Rectangle {
                required property int index
                width: 7
                height: 7
                radius: 3.5
                color: index === root.panel.currentPage ? Theme.input.morePage : Theme.input.morePageOther
            }
        }
    }
}
