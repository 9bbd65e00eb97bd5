import QtQuick
import IMClient.UI
import IMClient.Media

// The picture browser: pages 50 apart on black, the counter along the bottom, a save button on
// every page, the remind text in the middle and the Save/Forward sheet. The controller decides;
// the view only shows and reports taps.
Rectangle {
    id: root
    required property var controller
    color: Theme.media.stage

    onWidthChanged: root.controller.setScreenSize(root.width, root.height)
    onHeightChanged: root.controller.setScreenSize(root.width, root.height)
    Component.onCompleted: root.controller.setScreenSize(root.width, root.height)

    ListView {
        id: strip
        objectName: "browseStrip"
        width: root.width + root.controller.pageGap
        height: root.height
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        boundsBehavior: Flickable.StopAtBounds
        interactive: root.controller.touchEnabled
        model: root.controller.pages
        currentIndex: root.controller.currentIndex
        highlightMoveDuration: 0
        onCurrentIndexChanged: if (strip.currentIndex >= 0) root.controller.currentIndex = strip.currentIndex

        delegate: Item {
            id: page
            required property int index
            required property var image
            required property var animation
            required property rect frame
            required property bool loading
            required property bool failed
            objectName: "browsePage"
            width: strip.width
            height: strip.height

            Flickable {
                id: zoom
                objectName: "browseZoom"
                width: root.width
                height: root.height
                contentWidth: Math.max(width, picture.width * picture.scale)
                contentHeight: Math.max(height, picture.height * picture.scale)
                interactive: picture.scale > 1
                clip: true

                AnimatedImageView {
                    id: picture
                    objectName: "browsePicture"
                    x: page.frame.x
                    y: page.frame.y
                    width: page.frame.width
                    height: page.frame.height
                    transformOrigin: Item.TopLeft
                    image: page.image
                    animationData: page.animation
                    playing: strip.currentIndex === page.index
                }
                PinchHandler {
                    target: picture
                    minimumScale: 1
                    maximumScale: 4
                }
            }
            MouseArea {
                objectName: "browseTapArea"
                width: root.width
                height: root.height
                enabled: root.controller.touchEnabled
                onClicked: root.controller.tap()
                onPressAndHold: root.controller.longPress(page.index)
                onDoubleClicked: picture.scale = picture.scale > 1 ? 1 : 2
            }
            ProgressView {
                objectName: "browseLoading"
                visible: page.loading
                x: (root.width - 30) / 2
                y: (root.height - 30) / 2
                width: 30
                height: 30
            }
            Column {
                objectName: "browseFailed"
                visible: page.failed
                x: (root.width - width) / 2
                y: (root.height - height) / 2
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "browse_failed"
                    size: 48
                }
                TextLabel {
                    anchors.horizontalCenter: parent.horizontalCenter
                    color: Theme.media.dimText
                    font: Fonts.system(15)
                    text: Tr.tr("图片加载失败")
                }
            }
            Rectangle {
                objectName: "browseSaveButton"
                visible: !page.loading && !page.failed && picture.hasImage
                x: root.width - width - 16
                y: root.height - height - 60
                width: 36
                height: 36
                radius: 18
                color: Theme.media.button
                Icon {
                    anchors.centerIn: parent
                    name: "browse_save"
                    size: 22
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: root.controller.touchEnabled
                    onClicked: root.controller.saveImage(page.index)
                }
            }
        }
    }

    TextLabel {
        objectName: "browseCounter"
        visible: text !== ""
        x: 0
        y: root.height - 50
        width: root.width
        height: 50
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: Theme.media.text
        font: Fonts.system(16)
        text: root.controller.counterText
    }

    Rectangle {
        objectName: "browseRemind"
        visible: root.controller.remindText !== ""
        anchors.centerIn: parent
        width: remind.implicitWidth + 32
        height: remind.implicitHeight + 20
        radius: 6
        color: Theme.media.remind
        TextLabel {
            id: remind
            anchors.centerIn: parent
            color: Theme.media.text
            font: Fonts.system(15)
            text: root.controller.remindText
        }
    }

    ActionSheet {
        objectName: "browseSheet"
        anchors.fill: parent
        open: root.controller.sheetVisible
        actions: root.controller.sheetEntries
        onChosen: (index) => root.controller.browseActionSheetDidSelectedAtIndex(index)
        onCancelled: root.controller.browseActionSheetDidSelectedAtIndex(2)
    }
}
