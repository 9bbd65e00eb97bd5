import QtQuick
import IMClient.UI

// A search hit row, 57 points high: the icon (44 points, rounded), the title and, when there is
// one, the line under it (the matching message or the number of matching messages, "#A8A8A8"),
// both as highlighted plain text pieces.
Rectangle {
    id: root
    property string avatar
    property var title: []
    property var content: []
    property bool hasContent: false
    property bool lastInSection: false
    signal clicked()

    height: 57
    color: tap.pressed ? Theme.contactSearch.rowSelected : Theme.white

    MouseArea {
        id: tap
        objectName: "chatRecordRow"
        anchors.fill: parent
        onClicked: root.clicked()
    }
    Avatar {
        id: icon
        x: 15
        anchors.verticalCenter: parent.verticalCenter
        size: 42
        source: root.avatar
    }
    HighlightedLabel {
        id: titleLabel
        objectName: "chatRecordTitle"
        anchors.left: icon.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 15
        y: root.hasContent ? 9 : (root.height - height) / 2
        height: implicitHeight
        segments: root.title
        color: Theme.textStrong
        font: Fonts.system(16)
    }
    HighlightedLabel {
        objectName: "chatRecordContent"
        visible: root.hasContent
        anchors.left: titleLabel.left
        anchors.right: titleLabel.right
        anchors.top: titleLabel.bottom
        anchors.topMargin: 3
        height: implicitHeight
        segments: root.content
        color: Theme.contactSearch.recordText
        font: Fonts.system(13)
    }
    Rectangle {
        visible: !root.lastInSection
        anchors.left: titleLabel.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 0.5
        color: Theme.contactSearch.separator
    }
}
