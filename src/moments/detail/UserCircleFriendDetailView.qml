import QtQuick
import IMClient.UI
import IMClient.Moments

// The post detail: the header (avatar, name, text, pictures, position, time, delete, more with the
// praise-and-comment bar), the praise row, the comment rows, and the comment bar with its sticker
// panel at the bottom; the delete sheet over everything.
Rectangle {
    id: root
    required property UserCircleFriendDetailVC controller
    readonly property var h: controller.header
    color: Theme.white

    onWidthChanged: if (controller) controller.setListWidth(width)
    Component.onCompleted: controller.setListWidth(width)

    ListView {
        id: list
        objectName: "detailList"
        width: parent.width
        height: parent.height - bar.height
        clip: true
        model: root.controller.comments

        TapHandler {
            gesturePolicy: TapHandler.DragThreshold
            grabPermissions: PointerHandler.ApprovesTakeOverByAnything
            onTapped: root.controller.fingerTapped()
        }

        header: Item {
            width: list.width
            height: root.h.height + praiseRow.height

            Avatar {
                objectName: "detailAvatar"
                x: root.h.avatarFrame.x; y: root.h.avatarFrame.y
                size: root.h.avatarFrame.width
                radius: 4
                source: root.h.avatar
            }
            TextLabel {
                x: root.h.nameFrame.x; y: root.h.nameFrame.y
                width: root.h.nameFrame.width
                text: root.h.nickname
                font: Fonts.system(15)
                color: Theme.moments.detailName
                elide: Text.ElideRight
            }
            TextLabel {
                objectName: "detailText"
                x: root.h.textFrame.x; y: root.h.textFrame.y
                width: root.h.textFrame.width
                textFormat: Text.RichText
                text: root.h.content
                font: Fonts.named("Helvetica", 15)
                color: Theme.black
                wrapMode: Text.Wrap
            }
            Repeater {
                model: root.h.pictures
                delegate: Rectangle {
                    required property var modelData
                    objectName: "detailPicture" + modelData.index
                    x: modelData.x; y: modelData.y
                    width: modelData.width; height: modelData.height
                    color: Theme.moments.picturePlaceholder
                    clip: true
                    Image {
                        objectName: "postPicture" + modelData.index
                        anchors.fill: parent
                        source: modelData.source
                        sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                    TapHandler { onTapped: root.controller.iconClick(modelData.index) }
                }
            }
            TextLabel {
                visible: root.h.position.length > 0
                x: root.h.positionFrame.x; y: root.h.positionFrame.y
                width: root.h.positionFrame.width
                text: root.h.position
                font: Fonts.system(14)
                color: Theme.moments.name
                elide: Text.ElideRight
            }
            TextLabel {
                x: root.h.timeFrame.x; y: root.h.timeFrame.y
                width: 200
                text: root.h.time
                font: Fonts.system(13)
                color: Theme.moments.detailTime
            }
            Item {
                objectName: "deleteButton"
                visible: root.h.canDelete
                x: root.h.deleteFrame.x; y: root.h.deleteFrame.y
                width: root.h.deleteFrame.width; height: root.h.deleteFrame.height
                TextLabel {
                    anchors.centerIn: parent
                    text: Tr.tr("删除")
                    font: Fonts.named("Helvetica", 14)
                    color: Theme.moments.action
                }
                TapHandler { onTapped: root.controller.delClick() }
            }
            Item {
                objectName: "moreButton"
                x: root.h.moreFrame.x; y: root.h.moreFrame.y
                width: root.h.moreFrame.width; height: root.h.moreFrame.height
                Rectangle { anchors.fill: parent; radius: 3; color: Theme.moments.moreBackground }
                Icon { anchors.centerIn: parent; name: "post_more"; size: 18 }
                TapHandler { onTapped: root.controller.moreClick() }
            }
            Rectangle {
                objectName: "operationView"
                visible: root.controller.operationShown
                x: root.h.operationFrame.x; y: root.h.operationFrame.y
                width: root.h.operationFrame.width; height: root.h.operationFrame.height
                radius: 5
                color: Theme.moments.menu
                Row {
                    anchors.fill: parent
                    Item {
                        objectName: "likeButton"
                        width: 81.5; height: parent.height
                        Row {
                            anchors.centerIn: parent
                            spacing: 4
                            Icon { name: "post_like_icon"; size: 16; anchors.verticalCenter: parent.verticalCenter }
                            TextLabel { text: root.controller.likeTitle; font: Fonts.system(13); color: Theme.white }
                        }
                        TapHandler { onTapped: root.controller.praiseClick() }
                    }
                    Rectangle { width: 0.5; height: 22; anchors.verticalCenter: parent.verticalCenter; color: Theme.moments.menuLine }
                    Item {
                        objectName: "commentButton"
                        width: 82; height: parent.height
                        Row {
                            anchors.centerIn: parent
                            spacing: 4
                            Icon { name: "post_comment_icon"; size: 16; anchors.verticalCenter: parent.verticalCenter }
                            TextLabel { text: Tr.tr("评论"); font: Fonts.system(13); color: Theme.white }
                        }
                        TapHandler { onTapped: root.controller.commentClick() }
                    }
                }
            }
            CircleFriendPraiseCell {
                id: praiseRow
                objectName: "praiseRow"
                y: root.h.height
                width: parent.width
                visible: root.controller.praises.length > 0
                height: visible ? root.controller.praiseRowHeight : 0
                praises: root.controller.praises
                onClickAvtar: (uid) => root.controller.gotoPersonInfo(uid)
            }
        }

        delegate: CricleFriendCommentCell {
            required property int index
            objectName: "commentRow" + index
            width: list.width
            height: root.controller.commentRowHeight
            onClickAvtar: root.controller.commentAvatarClick(index)
        }
    }

    CommentInputBar {
        id: bar
        objectName: "commentBar"
        width: parent.width
        y: parent.height - height
        controller: root.controller
        input: root.controller.commentInput
    }

    ActionSheet {
        objectName: "deleteSheet"
        anchors.fill: parent
        open: root.controller.deleteSheetShown
        title: Tr.tr("确认删除本条朋友圈吗?")
        actions: [{"title": Tr.tr("确认删除"), "destructive": true}]
        onChosen: (index) => root.controller.deleteChosen(index)
        onCancelled: root.controller.deleteCancelled()
    }
}
