import QtQuick
import IMClient.UI
import IMClient.Moments

// The friend circle: the cover header (picture, the user's avatar and nickname), the posts, the
// pull-to-refresh header and the load-more footer, the own top bar (shown when scrolled past the
// cover), the comment bar with its sticker panel, the cover and delete sheets and the
// picture-source sheet.
Rectangle {
    id: root
    required property CircleFriendsViewController controller
    color: Theme.white

    onWidthChanged: controller.setListWidth(width)
    Component.onCompleted: controller.setListWidth(width)

    Connections {
        target: root.controller
        function onScrollRequested() {
            list.positionViewAtIndex(root.controller.scrollRequest, ListView.Center)
        }
    }

    ListView {
        id: list
        objectName: "postList"
        anchors.fill: parent
        model: root.controller.rows
        cacheBuffer: 600
        boundsBehavior: Flickable.DragOverBounds
        onContentYChanged: root.controller.scrolled(contentY - originY)
        onAtYEndChanged: if (atYEnd && count > 0 && !root.controller.noMoreData) root.controller.loadMore()
        onDragEnded: if (contentY - originY < -60) root.controller.refresh()

        TapHandler {
            // Before the tapped control's own action: hide the comment input and open menus.
            gesturePolicy: TapHandler.DragThreshold
            grabPermissions: PointerHandler.ApprovesTakeOverByAnything
            onPressedChanged: if (pressed) root.controller.touchBegan()
        }

        header: Item {
            width: list.width
            height: 330
            Rectangle {
                objectName: "coverArea"
                width: parent.width
                height: 280
                color: Theme.moments.coverBackground
                clip: true
                Icon { anchors.centerIn: parent; name: "moments_cover"; size: 96 }
                Image {
                    objectName: "coverPicture"
                    anchors.fill: parent
                    source: root.controller.cover
                    sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                TapHandler { onTapped: root.controller.bgClick() }
            }
            TextLabel {
                objectName: "headerNickname"
                x: 0; y: 243
                width: parent.width - 90; height: 30
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: root.controller.nickname
                font: Fonts.bold(18)
                color: Theme.white
                style: Text.Raised
                styleColor: Theme.moments.name
                elide: Text.ElideLeft
            }
            Avatar {
                objectName: "headerAvatar"
                x: parent.width - 75; y: 235
                size: 63
                radius: 5
                source: root.controller.avatar
                border.color: Theme.white
                border.width: 2
                TapHandler { onTapped: root.controller.toUserCenter() }
            }
        }

        delegate: PostCell {
            width: list.width
            controller: root.controller
        }

        footer: Item {
            width: list.width
            height: list.count > 0 ? 44 : 0
            TextLabel {
                objectName: "footerText"
                visible: list.count > 0
                anchors.centerIn: parent
                text: root.controller.noMoreData ? Tr.tr("没有更多数据了") : Tr.tr("正在加载...")
                font: Fonts.system(13)
                color: Theme.textSecondary
            }
        }
    }

    TextLabel {
        objectName: "emptyLabel"
        visible: root.controller.empty && !root.controller.refreshing
        width: parent.width
        height: 100
        y: list.height / 2 + 50 - (list.contentY - list.originY)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: Tr.tr("暂无数据")
        font: Fonts.system(15)
        color: Theme.textSecondary
    }

    // The bar over the cover: coloured once the cover has scrolled away.
    Rectangle {
        objectName: "topBar"
        width: parent.width
        height: 44
        color: Theme.brand
        visible: root.controller.topBarShown
    }
    Item {
        objectName: "backButton"
        x: 5; y: 2; width: 40; height: 40
        Icon { x: 10; y: 11; name: "back_withe"; size: 18 }
        TapHandler { onTapped: root.controller.backBtnPressed() }
    }
    TextLabel {
        objectName: "titleLabel"
        x: (parent.width - 100) / 2; y: 2
        width: 100; height: 40
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: Tr.tr("朋友圈")
        font: Fonts.system(17)
        color: Theme.white
    }
    Item {
        objectName: "cameraButton"
        x: parent.width - 45; y: 5; width: 40; height: 34
        Icon { anchors.centerIn: parent; name: "circlecamera"; size: 24 }
        TapHandler {
            longPressThreshold: 1
            onTapped: root.controller.cameraClick()
            onLongPressed: root.controller.camerabuttonLongPress()
        }
    }

    CommentInputBar {
        id: bar
        objectName: "commentBar"
        width: parent.width
        controller: root.controller
        input: root.controller.commentInput
        y: root.controller.commentBarShown ? parent.height - height : parent.height + 500
    }

    ActionSheet {
        objectName: "postSheet"
        anchors.fill: parent
        open: root.controller.sheet !== 0
        title: root.controller.sheetTitle
        actions: root.controller.sheetActions
        onChosen: (index) => root.controller.sheetChosen(index)
        onCancelled: root.controller.sheetCancelled()
    }

    FriendCircleAlertView {
        objectName: "sourceSheet"
        anchors.fill: parent
        type: 0
        open: root.controller.sourceSheetShown
        onAlbum: root.controller.chooseAlbum()
        onCamera: root.controller.chooseCamera()
        onDismissed: root.controller.dismissSourceSheet()
    }
}
