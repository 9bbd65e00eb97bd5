import QtQuick
import IMClient.UI
import IMClient.Chat

// The reply bar above the input bar: the quoted sender and text, each on one line cut at its end,
// and the cancel button.
Rectangle {
    id: root
    required property ChatReplyView reply
    readonly property var frames: reply.frames(width)

    implicitHeight: 50
    color: Theme.input.reply

    Icon {
        x: root.frames.icon.x
        y: root.frames.icon.y
        width: root.frames.icon.width
        height: root.frames.icon.height
        size: width
        name: "replyIcon"
    }
    Rectangle {
        x: root.frames.line.x
        y: root.frames.line.y
        width: root.frames.line.width
        height: root.frames.line.height
        color: Theme.input.replyLine
    }
    TextLabel {
        objectName: "replyName"
        x: root.frames.name.x
        y: root.frames.name.y
        width: root.frames.name.width
        height: root.frames.name.height
        text: root.reply.name
        font: Fonts.system(15)
        color: Theme.input.replyName
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    TextLabel {
        objectName: "replyText"
        x: root.frames.text.x
        y: root.frames.text.y
        width: root.frames.text.width
        height: root.frames.text.height
        text: root.reply.text
        font: Fonts.system(13)
        color: Theme.input.replyText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Item {
        objectName: "replyCancel"
        x: root.frames.cancel.x
        y: root.frames.cancel.y
        width: root.frames.cancel.width
        height: root.frames.cancel.height
        Icon {
            anchors.fill: parent
            size: width
            name: "replyCancel"
        }
        MouseArea {
            anchors.fill: parent
            anchors.margins: -8
            onClicked: root.reply.cancelBtnClick()
        }
    }
}
