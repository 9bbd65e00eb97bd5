import QtQuick
import QtQuick.Controls
import IMClient.UI
import IMClient.Moments

// The comment page: a bordered box with the text view; the placeholder shows while it is empty.
Rectangle {
    id: root
    required property CommentViewController controller
    color: Theme.white

    Rectangle {
        x: 10; y: 20
        width: parent.width - 20
        height: 120
        radius: 5
        border.width: 1
        border.color: Theme.separator
        TextArea {
            id: field
            objectName: "commentText"
            x: 3; y: 5
            width: parent.width - 6
            height: 110
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font: Fonts.system(15)
            color: Theme.black
            placeholderText: Tr.tr("说点什么吧！")
            placeholderTextColor: Theme.textSecondary
            background: null
            onTextChanged: root.controller.setText(text)
        }
    }
}
