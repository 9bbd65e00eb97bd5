import QtQuick
import IMClient.UI
import IMClient.Moments

// One post of the timeline, placed entirely by the row's layout (PostCellPresenter): avatar,
// nickname, text, up to nine pictures, position, time, delete, the more button with its praise
// and comment menu, and the grey area of praises and comments. Every tap goes to the controller
// with the row; the markup of the praise and comment lines is escaped in C++.
Item {
    id: cell
    required property CircleFriendsViewController controller
    required property int index
    required property real rowHeight
    required property string avatar
    required property string nickname
    required property string content
    required property var nicknameFrame
    required property var contentFrame
    required property var pictures
    required property string position
    required property var positionFrame
    required property string timeText
    required property var timeFrame
    required property bool canDelete
    required property var moreFrame
    required property bool praised
    required property bool menuShown
    required property real menuWidth
    required property var commentArea
    required property var praiseFrame
    required property string praiseMarkup
    required property var dividerFrame
    required property var comments
    required property var loadMoreFrame

    height: rowHeight

    Avatar {
        objectName: "postAvatar"
        x: 17; y: 13; size: 40
        radius: 4
        source: cell.avatar
        TapHandler { onTapped: cell.controller.tapAvatar(cell.index) }
    }
    TextLabel {
        objectName: "postNickname"
        x: cell.nicknameFrame.x; y: cell.nicknameFrame.y
        width: cell.nicknameFrame.width; height: cell.nicknameFrame.height
        text: cell.nickname
        font: Fonts.bold(15)
        color: Theme.moments.name
        elide: Text.ElideRight
    }
    CopyLabelView {
        objectName: "postContent"
        x: cell.contentFrame.x; y: cell.contentFrame.y
        width: cell.contentFrame.width; height: cell.contentFrame.height
        text: cell.content
        font: Fonts.system(15)
        textColor: Theme.black
        wrapMode: Text.Wrap
    }
    Repeater {
        model: cell.pictures
        delegate: Image {
            required property var modelData
            objectName: "postPicture" + modelData.index
            x: modelData.x; y: modelData.y
            width: modelData.width; height: modelData.height
            source: modelData.source
            // Decoded at the size shown, never at full size.
            sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            clip: true
            Rectangle { anchors.fill: parent; z: -1; color: Theme.moments.picturePlaceholder }
            TapHandler { onTapped: cell.controller.tapImage(cell.index, modelData.index) }
        }
    }
    TextLabel {
        objectName: "postPosition"
        visible: cell.position.length > 0
        x: cell.positionFrame.x; y: cell.positionFrame.y
        width: cell.positionFrame.width; height: cell.positionFrame.height
        text: cell.position
        font: Fonts.system(13)
        color: Theme.moments.name
        elide: Text.ElideRight
    }
    TextLabel {
        id: time
        objectName: "postTime"
        x: cell.timeFrame.x; y: cell.timeFrame.y
        height: cell.timeFrame.height
        width: Math.min(implicitWidth, 200)
        text: cell.timeText
        font: Fonts.system(13)
        color: Theme.textLight
    }
    TextButton {
        objectName: "postDelete"
        visible: cell.canDelete
        x: time.x + time.width + 10
        y: time.y + time.height / 2 - 15
        width: 50; height: 30
        title: Tr.tr("删除")
        fontSize: 14
        titleColor: Theme.moments.action
        onClicked: cell.controller.clickDelete(cell.index)
    }
    Rectangle {
        objectName: "postMore"
        x: cell.moreFrame.x; y: cell.moreFrame.y
        width: cell.moreFrame.width; height: cell.moreFrame.height
        radius: 3
        color: Theme.moments.moreBackground
        Icon { anchors.centerIn: parent; name: "post_more"; size: 18 }
        TapHandler { onTapped: cell.controller.tapMore(cell.index) }
    }
    // The praise-and-comment menu, left of the more button.
    Rectangle {
        objectName: "postMenu"
        visible: cell.menuShown
        width: cell.menuWidth; height: 33
        x: cell.moreFrame.x - 7 - width
        y: cell.moreFrame.y + cell.moreFrame.height / 2 - height / 2
        radius: 5
        color: Theme.moments.menu
        clip: true
        Row {
            anchors.fill: parent
            MenuButton {
                objectName: "postLike"
                width: 81.5
                icon: "post_like_icon"
                title: cell.praised ? Tr.tr("取消") : Tr.tr("赞")
                onClicked: cell.controller.clickPraise(cell.index)
            }
            Rectangle { width: 0.5; height: 22; anchors.verticalCenter: parent.verticalCenter; color: Theme.moments.menuLine }
            MenuButton {
                objectName: "postComment"
                width: 82
                icon: "post_comment_icon"
                title: Tr.tr("评论")
                onClicked: cell.controller.clickComment(cell.index)
            }
        }
    }
    // The grey area of praises and comments (nothing when both are empty).
    Rectangle {
        objectName: "postCommentArea"
        visible: cell.commentArea.height > 0
        x: cell.commentArea.x; y: cell.commentArea.y
        width: cell.commentArea.width; height: Math.max(0, cell.commentArea.height)
        radius: 4
        color: Theme.groupedBackground

        Icon {
            visible: cell.praiseMarkup.length > 0
            x: cell.praiseFrame.x; y: cell.praiseFrame.y + 2
            name: "post_xin"; size: 11
        }
        Text {
            objectName: "postPraises"
            visible: cell.praiseMarkup.length > 0
            x: cell.praiseFrame.x; y: cell.praiseFrame.y
            width: cell.praiseFrame.width; height: cell.praiseFrame.height
            textFormat: Text.StyledText
            text: cell.praiseMarkup
            wrapMode: Text.Wrap
            font: Fonts.named("Helvetica", 11)
            color: Theme.moments.name
            linkColor: Theme.moments.name
            onLinkActivated: (link) => cell.controller.tapPraiseLink(cell.index, link)
        }
        Rectangle {
            visible: cell.dividerFrame.height > 0
            x: 0; y: cell.dividerFrame.y
            width: parent.width; height: 0.5
            color: Theme.moments.divider
        }
        Repeater {
            model: cell.comments
            delegate: Text {
                required property var modelData
                objectName: "postCommentLine" + modelData.index
                x: modelData.x; y: modelData.y
                width: modelData.width; height: modelData.height
                textFormat: Text.StyledText
                text: modelData.markup
                wrapMode: Text.Wrap
                font: Fonts.system(14)
                color: Theme.moments.commentText
                TapHandler { onTapped: cell.controller.clickCommentLine(cell.index, modelData.index) }
                Item {
                    objectName: "postCommentUser" + modelData.index
                    width: modelData.nameWidth; height: modelData.nameHeight
                    TapHandler { onTapped: cell.controller.tapCommentUser(cell.index, modelData.index) }
                }
            }
        }
        TextButton {
            objectName: "postLoadMore"
            visible: cell.loadMoreFrame.height > 0
            x: 0; y: cell.loadMoreFrame.y
            width: parent.width; height: 20
            title: Tr.tr("点击加载更多")
            fontSize: 15
            titleColor: Theme.moments.action
            onClicked: cell.controller.clickMoreComment(cell.index)
        }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 0.5
        color: Theme.moments.separator
    }

    component MenuButton: Item {
        id: button
        property string icon
        property string title
        signal clicked()
        height: 33
        Row {
            anchors.centerIn: parent
            spacing: 4
            Icon { name: button.icon; size: 16; anchors.verticalCenter: parent.verticalCenter }
            TextLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: button.title
                font: Fonts.system(13)
                color: Theme.white
            }
        }
        TapHandler { onTapped: button.clicked() }
    }
}
