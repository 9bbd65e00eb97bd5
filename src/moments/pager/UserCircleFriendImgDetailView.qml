import QtQuick
import QtQuick.Controls
import IMClient.UI
import IMClient.Moments

// The picture pager: one page per picture (zoomable from 1 to 2), the top bar with the time and the
// page number, the text panel over the bottom bar with praise, comment and detail, and the comment
// sheet that slides up over everything.
Rectangle {
    id: root
    required property UserCircleFriendImgDetailVC controller
    color: Theme.black

    Connections {
        target: root.controller
        function onScrollToPage(page) { pages.positionViewAtIndex(page, ListView.Beginning) }
    }

    ListView {
        id: pages
        objectName: "pagerList"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        model: root.controller.pages
        cacheBuffer: width
        // The list opens on the current post's first picture; only then does it follow the paging.
        property bool placed: false
        function place() {
            if (placed || width <= 0 || count === 0) return
            positionViewAtIndex(root.controller.shownPage, ListView.Beginning)
            placed = true
        }
        Component.onCompleted: place()
        onWidthChanged: place()
        onCountChanged: place()
        onContentXChanged: if (placed) root.controller.scrolled(contentX - originX, width)

        delegate: Flickable {
            id: page
            required property string source
            required property int index
            objectName: "pagerPage" + index
            width: pages.width
            height: pages.height
            contentWidth: Math.max(width, picture.width * picture.scale)
            contentHeight: Math.max(height, picture.height * picture.scale)
            clip: true
            interactive: picture.scale > 1

            Image {
                id: picture
                objectName: "pagerPicture"
                readonly property size fitted: status === Image.Ready
                    ? root.controller.fittedSize(implicitWidth, implicitHeight, page.width, page.height) : Qt.size(0, 0)
                width: fitted.width
                height: fitted.height
                // Centred while smaller than the page, at 0 once larger.
                x: Math.max(0, (page.width - width * scale) / 2) + (scale - 1) * width / 2
                y: Math.max(0, (page.height - height * scale) / 2) + (scale - 1) * height / 2
                source: page.source
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                PinchHandler {
                    target: picture
                    minimumScale: 1
                    maximumScale: 2
                    minimumRotation: 0
                    maximumRotation: 0
                }
            }
            TapHandler { onTapped: root.controller.tapPicture() }
        }
    }

    Rectangle {
        id: topBar
        objectName: "pagerTopBar"
        width: parent.width
        height: 44
        y: root.controller.barsShown ? 0 : -height
        color: Theme.moments.pagerTop
        Behavior on y { enabled: UiSettings.animations; NumberAnimation { duration: 200 } }
        Item {
            id: back
            objectName: "pagerBack"
            x: 15; width: 40; height: 40; y: 2
            Icon { anchors.verticalCenter: parent.verticalCenter; name: "back_gray"; size: 18 }
            TapHandler { onTapped: root.controller.goBack() }
        }
        TextLabel {
            objectName: "pagerTitle"
            x: back.x + back.width
            width: parent.width - 55 - x
            height: root.controller.titleHeight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: root.controller.titleText
            font: Fonts.system(15)
            color: Theme.moments.pagerText
        }
        TextLabel {
            objectName: "pagerPageNumber"
            x: back.x + back.width
            y: root.controller.titleHeight
            width: parent.width - 55 - x
            height: 11
            horizontalAlignment: Text.AlignHCenter
            text: root.controller.pageNumberText
            font: Fonts.system(9)
            color: Theme.moments.pagerText
        }
    }

    Rectangle {
        objectName: "pagerTextPanel"
        width: parent.width
        height: contentLabel.height + 20
        y: bottomBar.y - height
        visible: contentLabel.text.length > 0
        color: Theme.moments.pagerPanel
        TextLabel {
            id: contentLabel
            x: 10; y: 10
            width: Math.min(implicitWidth, root.width - 20)
            textFormat: Text.RichText
            text: root.controller.contentText
            font: Fonts.system(13)
            color: Theme.white
            wrapMode: Text.Wrap
        }
    }

    Rectangle {
        id: bottomBar
        objectName: "pagerBottomBar"
        width: parent.width
        height: 44
        y: root.controller.barsShown ? parent.height - height : parent.height
        color: Theme.moments.pagerBottom
        Behavior on y { enabled: UiSettings.animations; NumberAnimation { duration: 200 } }
        Item {
            id: likeButton
            objectName: "pagerLike"
            x: 5; y: 8; width: 60; height: 30
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                Icon { name: "post_detail_img_xin"; size: 16; anchors.verticalCenter: parent.verticalCenter }
                TextLabel { text: root.controller.likeTitle; font: Fonts.system(13); color: Theme.white }
            }
            TapHandler { onTapped: root.controller.clickLike() }
        }
        Item {
            objectName: "pagerComment"
            x: likeButton.x + likeButton.width + 5; y: 8; width: 60; height: 30
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                Icon { name: "post_comment_icon"; size: 16; anchors.verticalCenter: parent.verticalCenter }
                TextLabel { text: root.controller.commentTitle; font: Fonts.system(13); color: Theme.white }
            }
            TapHandler { onTapped: root.controller.comment() }
        }
        Item {
            objectName: "pagerDetail"
            x: parent.width - 15 - 40; y: 8; width: 40; height: 30
            Row {
                anchors.centerIn: parent
                spacing: 4
                Icon { name: "post_detail_img_xin"; size: 13 }
                Icon { name: "post_comment_icon"; size: 13 }
            }
            TapHandler { onTapped: root.controller.toDetail() }
        }
    }

    Rectangle {
        id: sheet
        objectName: "commentSheet"
        width: parent.width
        height: parent.height
        y: root.controller.commentSheetShown ? 0 : parent.height
        visible: y < parent.height
        color: Theme.moments.pagerSheet
        Behavior on y { enabled: UiSettings.animations; NumberAnimation { duration: 300 } }
        onVisibleChanged: if (visible) { sheetText.text = ""; sheetText.forceActiveFocus() }

        TextButton {
            objectName: "sheetCancel"
            x: 5; y: 2; width: 50; height: 40
            title: Tr.tr("取消")
            titleColor: Theme.black
            fontSize: 15
            onClicked: { sheetText.focus = false; root.controller.cancelComment() }
        }
        TextLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 7; height: 30
            verticalAlignment: Text.AlignVCenter
            text: Tr.tr("评论")
            font: Fonts.bold(17)
            color: Theme.black
        }
        Rectangle {
            objectName: "sheetConfirm"
            x: parent.width - 14 - 51; y: 7
            width: 51; height: 30
            radius: 4
            color: Theme.moments.pagerConfirm
            TextLabel { anchors.centerIn: parent; text: Tr.tr("确定"); font: Fonts.system(15); color: Theme.white }
            TapHandler { onTapped: root.controller.sendComment(sheetText.text) }
        }
        TextArea {
            id: sheetText
            objectName: "sheetText"
            x: 5; y: 44
            width: parent.width - 10
            height: 300
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font: Fonts.system(15)
            color: Theme.moments.sheetText
            background: null
        }
    }
}
