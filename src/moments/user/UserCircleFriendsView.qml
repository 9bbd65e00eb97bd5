import QtQuick
import IMClient.UI
import IMClient.Moments

// One user's posts: the cover header (cover, avatar, name; the today row with the camera button
// when opened without a user), the posts under year headings, the own bar shown after scrolling
// past the cover, the no-data text on another user's empty list, the cover sheet and the
// picture-source sheet.
Rectangle {
    id: root
    required property UserCircleFriendsController controller
    color: Theme.white

    ListView {
        id: list
        objectName: "postList"
        anchors.fill: parent
        model: root.controller.rows
        boundsBehavior: Flickable.DragOverBounds
        onContentYChanged: root.controller.scrolled(contentY - originY)
        onAtYEndChanged: if (atYEnd && count > 0 && !root.controller.noMoreData) root.controller.loadMore()
        onDragEnded: if (contentY - originY < -60) root.controller.refresh()

        header: Item {
            width: list.width
            height: root.controller.headerHeight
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
                TapHandler { onTapped: root.controller.tapCover() }
            }
            TextLabel {
                objectName: "headerName"
                x: 0; y: 243
                width: parent.width - 90; height: 30
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: root.controller.displayName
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
                TapHandler { onTapped: root.controller.tapAvatar() }
            }
            Item {
                objectName: "todayRow"
                visible: root.controller.todayShown
                y: 330
                width: parent.width
                height: 70
                TextLabel {
                    id: todayDay
                    x: 8; y: 0
                    text: root.controller.todayDay
                    font: Fonts.bold(25)
                    color: Theme.moments.yearText
                }
                TextLabel {
                    x: todayDay.x + todayDay.width + 4
                    y: todayDay.y + todayDay.height - 3 - height
                    text: root.controller.todayMonth
                    font: Fonts.system(12)
                    color: Theme.moments.monthText
                }
                Rectangle {
                    objectName: "cameraButton"
                    x: 75; y: 0
                    width: 68; height: 68
                    color: Theme.groupedBackground
                    Icon { anchors.centerIn: parent; name: "friend_camera"; size: 30 }
                    TapHandler { onTapped: root.controller.cameraClick() }
                }
            }
        }

        section.property: "year"
        section.delegate: Item {
            required property string section
            width: list.width
            height: 60
            TextLabel {
                x: 10; y: 15
                width: 200; height: 30
                verticalAlignment: Text.AlignVCenter
                text: Tr.tr("%1年").arg(parent.section)
                font: Fonts.system(26)
                color: Theme.moments.yearText
            }
        }

        delegate: Item {
            id: row
            required property int index
            required property string day
            required property string month
            required property string position
            required property string content
            required property string thumb1
            required property string thumb2
            required property int pictureCount
            required property string countText
            readonly property real thumbWidth: pictureCount === 0 ? 0 : (pictureCount === 1 ? 68 : 34)
            objectName: "postRow" + index
            width: list.width
            height: 95

            TextLabel {
                id: dayLabel
                x: 8; y: 13
                text: row.day
                font: Fonts.bold(25)
                color: Theme.moments.yearText
            }
            TextLabel {
                id: monthLabel
                x: dayLabel.x + dayLabel.width + 4
                y: dayLabel.y + dayLabel.height - 3 - height
                text: row.month
                font: Fonts.system(12)
                color: Theme.moments.monthText
            }
            TextLabel {
                x: dayLabel.x; y: dayLabel.y + dayLabel.height + 5
                width: 60
                text: row.position
                font: Fonts.system(12)
                color: Theme.moments.positionText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item {
                id: thumbs
                // Right of the month, clear of the 60-point position column.
                x: Math.max(monthLabel.x + monthLabel.width + 2, 70)
                y: dayLabel.y
                width: row.pictureCount >= 2 ? 69 : row.thumbWidth
                height: 68
                Image {
                    objectName: "thumb1"
                    visible: row.pictureCount >= 1
                    width: row.thumbWidth; height: 68
                    source: row.thumb1
                    sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
                    fillMode: Image.PreserveAspectCrop
                    clip: true
                    asynchronous: true
                }
                Image {
                    objectName: "thumb2"
                    visible: row.pictureCount >= 2
                    x: 35
                    width: 34; height: 68
                    source: row.thumb2
                    sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
                    fillMode: Image.PreserveAspectCrop
                    clip: true
                    asynchronous: true
                }
            }
            TextLabel {
                id: countLabel
                x: thumbs.x + thumbs.width + 5
                y: thumbs.y + 68 - height
                visible: row.countText.length > 0
                text: row.countText
                font: Fonts.system(11)
                color: Theme.moments.countText
            }
            TextLabel {
                objectName: "rowContent"
                x: thumbs.x + thumbs.width + 5
                y: thumbs.y + 2
                width: row.width - 15 - x
                height: row.pictureCount > 0 ? 64 - countLabel.implicitHeight - 4 : 64
                verticalAlignment: Text.AlignTop
                textFormat: Text.StyledText
                text: row.content
                font: Fonts.named("Helvetica", 15)
                color: Theme.black
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                clip: true
            }
            TapHandler { onTapped: root.controller.tapRow(row.index) }
        }
    }

    TextLabel {
        objectName: "noDataLabel"
        visible: root.controller.noDataShown
        width: parent.width
        height: 100
        y: list.height / 2 + 50 - (list.contentY - list.originY) - height / 2
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: Tr.tr("暂无数据")
        font: Fonts.system(15)
        color: Theme.moments.noData
    }

    Rectangle {
        objectName: "navBar"
        width: parent.width
        height: 44
        color: Theme.moments.userBar
        visible: root.controller.navBarShown
        TextLabel {
            x: (parent.width - 100) / 2; y: 2
            width: 100; height: 40
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: root.controller.barTitle
            font: Fonts.bold(17)
            color: Theme.moments.userBarTitle
        }
    }
    Item {
        objectName: "backButton"
        x: 5; y: 2; width: 40; height: 40
        Icon { x: 10; y: 11; name: "back_withe"; size: 18 }
        TapHandler { onTapped: root.controller.backBtnPressed() }
    }

    ActionSheet {
        objectName: "coverSheet"
        anchors.fill: parent
        open: root.controller.coverSheetShown
        actions: [Tr.tr("更换相册封面")]
        onChosen: (index) => root.controller.coverSheetChosen(index)
        onCancelled: root.controller.coverSheetCancelled()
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
