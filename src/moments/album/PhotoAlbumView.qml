import QtQuick
import IMClient.UI
import IMClient.Moments

// The photo album: "我的朋友圈" at the top right, then the month grid (date cells in the left
// column, the month's pictures beside them), each item where the controller's layout put it.
Rectangle {
    id: root
    required property PhotoAlbumViewController controller
    color: Theme.white

    Item {
        objectName: "ownPostsButton"
        x: parent.width - 150; y: 20
        width: 130; height: 30
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            TextLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.tr("我的朋友圈")
                font: Fonts.named("Helvetica", 15)
                color: Theme.moments.albumLink
            }
            Icon { anchors.verticalCenter: parent.verticalCenter; name: "xc_right_arrow"; size: 18 }
        }
        TapHandler { onTapped: root.controller.openOwnPosts() }
    }

    Flickable {
        id: grid
        objectName: "albumGrid"
        y: 70
        width: parent.width
        height: parent.height - 70
        clip: true
        contentWidth: width
        contentHeight: root.controller.contentHeight

        Repeater {
            model: root.controller.items
            delegate: Item {
                id: cell
                required property var frame
                required property bool date
                required property string text
                required property string source
                required property int section
                required property int item
                objectName: date ? "albumDate" + section : "albumPicture" + section + "_" + item
                x: frame.x; y: frame.y
                width: frame.width; height: frame.height

                TextLabel {
                    visible: cell.date
                    anchors { top: parent.top; left: parent.left; right: parent.right }
                    height: Math.max(20, implicitHeight)
                    horizontalAlignment: Text.AlignHCenter
                    text: cell.text
                    font: Fonts.system(16)
                    color: Theme.moments.yearText
                    maximumLineCount: 2
                }
                Rectangle {
                    visible: !cell.date
                    anchors.fill: parent
                    color: Theme.moments.picturePlaceholder
                    Icon { anchors.centerIn: parent; name: "h1.jpg"; size: 28 }
                    Image {
                        objectName: "albumImage"
                        anchors.fill: parent
                        source: cell.date ? "" : cell.source
                        sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                    }
                }
                TapHandler { onTapped: root.controller.tapItem(cell.section, cell.item) }
            }
        }
    }
}
