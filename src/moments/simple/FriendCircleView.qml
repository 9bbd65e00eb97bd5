import QtQuick
import IMClient.UI
import IMClient.Moments

// The simple friend-circle page: ten sample posts, each a message over a nested list of its
// three comments; every row as high as the page's one measured height.
Rectangle {
    id: root
    required property FriendCircleViewController controller
    color: Theme.white

    ListView {
        objectName: "sampleList"
        anchors.fill: parent
        clip: true
        model: root.controller.dataArray
        delegate: Item {
            id: cell
            required property var modelData
            required property int index
            objectName: "sampleRow" + index
            width: ListView.view.width
            height: root.controller.cellHeight
            clip: true
            Rectangle {
                width: 200
                height: root.controller.messageHeight
                color: Theme.moments.sampleText
                TextLabel {
                    anchors.fill: parent
                    text: cell.modelData.message
                    font: Fonts.system(14)
                    wrapMode: Text.Wrap
                }
            }
            Rectangle {
                y: root.controller.messageHeight
                width: cell.width
                height: cell.height - y
                color: Theme.moments.sampleComments
                Column {
                    Repeater {
                        model: cell.modelData.comments
                        delegate: Item {
                            required property string modelData
                            width: cell.width
                            height: root.controller.commentHeight
                            Rectangle {
                                x: 30
                                width: 200
                                height: parent.height
                                color: Theme.moments.sampleComment
                                TextLabel {
                                    anchors.fill: parent
                                    text: parent.parent.modelData
                                    font: Fonts.system(14)
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
