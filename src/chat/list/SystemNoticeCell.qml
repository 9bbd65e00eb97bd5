import QtQuick
import IMClient.UI
import IMClient.Chat

// A system notice: the date strip, a centred plate with the text and the time in its lower right
// corner. It takes no taps and has no menu.
Item {
    id: cell
    required property int index
    required property var model
    readonly property var g: model.geometry
    objectName: "noticeCell_" + model.fp
    height: model.cellHeight

    Rectangle {
        objectName: "noticeDateHeader"
        visible: cell.model.dateText.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        y: cell.g.cellTopLabel.y + 4
        height: 17
        width: noticeDate.implicitWidth + 16
        radius: 8.5
        color: Theme.chatList.noticeHeader
        TextLabel {
            id: noticeDate
            anchors.centerIn: parent
            text: cell.model.dateText
            font: Fonts.system(12)
            color: Theme.chatList.dateHeaderText
        }
    }
    StretchImage {
        x: cell.g.plate.x
        y: cell.g.plate.y
        width: cell.g.plate.width
        height: cell.g.plate.height
        img: ChatListPictures.url("chat_info_bg_normal2")
        capInsets: ({ top: 5, left: 5, bottom: 5, right: 5 })
    }
    // Laid out as the size calculator measured it: a plain-text document at the plate's inner width.
    TextEdit {
        objectName: "noticeText"
        x: cell.g.textView.x
        y: cell.g.textView.y
        width: cell.g.textView.width
        height: cell.g.textView.height
        enabled: false
        readOnly: true
        selectByMouse: false
        activeFocusOnPress: false
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        text: cell.model.text
        font: cell.model.bubbleFont
        color: Theme.chatList.noticeText
    }
    TextLabel {
        objectName: "noticeTime"
        x: cell.g.timeLabel.x
        y: cell.g.timeLabel.y
        width: cell.g.timeLabel.width
        height: cell.g.timeLabel.height
        text: cell.model.timeText
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignRight
        rightPadding: 5
        font: Fonts.system(11)
        color: Theme.chatList.noticeTime
    }
}
