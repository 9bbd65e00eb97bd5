import QtQuick
import IMClient.UI

// The album: a bar with "取消", the title and "完成 (n)", over a grid of the folder's pictures
// (or videos, shown by name) four to a row; a tap selects and numbers the item.
Rectangle {
    id: root
    required property var controller
    color: Theme.white

    Rectangle {
        id: bar
        objectName: "albumBar"
        width: root.width
        height: Theme.barHeight
        color: Theme.bar.background
        TextLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            color: Theme.bar.title
            font: Fonts.system(18)
            text: root.controller.title
        }
        TextLabel {
            objectName: "albumCancel"
            x: 14
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            color: Theme.bar.title
            font: Fonts.system(16)
            text: Tr.tr("取消")
            MouseArea { anchors.fill: parent; anchors.margins: -10; onClicked: root.controller.cancel() }
        }
        TextLabel {
            objectName: "albumDone"
            x: root.width - width - 14
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            opacity: root.controller.selection.length > 0 ? 1 : 0.5
            color: Theme.bar.title
            font: Fonts.bold(16)
            text: Tr.tr("确认")
            MouseArea {
                anchors.fill: parent
                anchors.margins: -10
                enabled: root.controller.selection.length > 0
                onClicked: root.controller.confirm()
            }
        }
        Badge {
            objectName: "albumCount"
            visible: root.controller.selection.length > 0
            anchors.right: parent.right
            anchors.rightMargin: 56
            anchors.verticalCenter: parent.bottom
            anchors.verticalCenterOffset: -22
            value: String(root.controller.selection.length)
        }
    }

    GridView {
        id: grid
        objectName: "albumGrid"
        anchors.top: bar.bottom
        width: root.width
        height: root.height - bar.height
        cellWidth: Math.floor(root.width / 4)
        cellHeight: cellWidth
        clip: true
        model: root.controller.files
        delegate: Item {
            id: cell
            required property int index
            required property string modelData
            readonly property int order: root.controller.selection.indexOf(cell.index)
            width: grid.cellWidth
            height: grid.cellHeight
            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                color: Theme.avatarPlaceholder
                Image {
                    anchors.fill: parent
                    visible: !root.controller.videos
                    source: root.controller.videos ? "" : cell.modelData
                    sourceSize.width: 200
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                Column {
                    visible: root.controller.videos
                    anchors.centerIn: parent
                    width: parent.width - 8
                    Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "camera_video"; color: Theme.textSecondary }
                    TextLabel {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideMiddle
                        color: Theme.text
                        font: Fonts.system(11)
                        text: root.controller.nameAt(cell.index)
                    }
                }
                Rectangle {
                    x: parent.width - width - 4
                    y: 4
                    width: 22
                    height: 22
                    radius: 11
                    color: cell.order >= 0 ? Theme.success : Theme.scrim
                    border.color: Theme.white
                    border.width: 1
                    TextLabel {
                        anchors.centerIn: parent
                        visible: cell.order >= 0
                        color: Theme.white
                        font: Fonts.system(12)
                        text: cell.order + 1
                    }
                }
            }
            MouseArea { anchors.fill: parent; onClicked: root.controller.toggle(cell.index) }
        }
    }

    EmptyState {
        objectName: "albumEmpty"
        visible: grid.count === 0
        anchors.centerIn: grid
        icon: "album_empty"
        text: Tr.tr("相册中没有内容")
    }
}
