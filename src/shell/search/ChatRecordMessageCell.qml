import QtQuick
import IMClient.UI

// One matching message, 57 points high: the conversation's avatar, its name ("#727272", 12) with
// the message's time at the right, and the message's text under it with the search text
// highlighted; a line along the bottom.
Rectangle {
    id: root
    property string avatar
    property string title
    property string time
    property var content: []
    signal clicked()

    height: 57
    color: tap.pressed ? Theme.contactSearch.rowSelected : Theme.white

    MouseArea {
        id: tap
        objectName: "chatRecordMessageRow"
        anchors.fill: parent
        onClicked: root.clicked()
    }
    Avatar {
        id: icon
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        size: 37
        source: root.avatar
    }
    TextLabel {
        id: titleLabel
        objectName: "chatRecordMessageTitle"
        anchors.left: icon.right
        anchors.leftMargin: 11
        anchors.right: timeLabel.left
        anchors.rightMargin: 5
        y: icon.y
        elide: Text.ElideRight
        text: root.title
        color: Theme.contactSearch.messageTitle
        font: Fonts.system(12)
    }
    TextLabel {
        id: timeLabel
        objectName: "chatRecordMessageTime"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: titleLabel.verticalCenter
        horizontalAlignment: Text.AlignRight
        text: root.time
        color: Theme.contactSearch.messageTime
        font: Fonts.system(12)
    }
    HighlightedLabel {
        objectName: "chatRecordMessageContent"
        anchors.left: titleLabel.left
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.top: titleLabel.bottom
        anchors.topMargin: 6
        height: implicitHeight
        segments: root.content
        color: Theme.textStrong
        font: Fonts.system(14)
    }
    Rectangle {
        x: 65
        width: parent.width - x
        anchors.bottom: parent.bottom
        height: 0.5
        color: Theme.contactSearch.separator
    }
}
