import QtQuick
import IMClient.UI

// The notice as an ordinary member reads it: the last editor's avatar, nickname and edit time,
// a line, the notice (read-only, scrolling inside its 200-point box) and, at the foot, the line
// "本群建立者及管理员可编辑" between two short rules.
Rectangle {
    id: root
    required property var controller
    color: Theme.white

    Avatar {
        objectName: "noticeEditorAvatar"
        x: 20
        y: 20
        size: 60
        radius: 5
        visible: root.controller.editorAvatar.length > 0
        source: root.controller.editorAvatar
    }
    TextLabel {
        id: editorName
        objectName: "noticeEditorName"
        x: 95
        y: 27
        width: root.width - x - 16
        elide: Text.ElideRight
        text: root.controller.editorName
        color: Theme.groupEdit.editorName
        font: Fonts.named("Helvetica", 16)
    }
    TextLabel {
        objectName: "noticeEditTime"
        x: 95
        y: 52
        text: root.controller.editTime
        color: Theme.groupEdit.editorTime
        font: Fonts.named("Helvetica", 13)
    }
    Rectangle {
        id: line
        x: 16
        y: 20 + 60 + 25
        width: root.width - 32
        height: 1
        color: Theme.groupEdit.line
    }
    Flickable {
        id: noticeBox
        objectName: "noticeScroll"
        x: 16
        y: line.y + 1 + 10
        width: root.width - 32
        height: 200
        clip: true
        contentWidth: width
        contentHeight: noticeText.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        TextEdit {
            id: noticeText
            objectName: "noticeText"
            width: noticeBox.width
            readOnly: true
            selectByMouse: false
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            text: root.controller.notice
            color: Theme.black
            font: Fonts.system(15)
        }
    }
    TextLabel {
        id: foot
        objectName: "noticeFoot"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height - 50 - height
        text: Tr.tr("本群建立者及管理员可编辑")
        color: Theme.groupEdit.footNote
        font: Fonts.named("Helvetica", 13)
    }
    Rectangle {
        x: foot.x - 16 - width
        y: root.height - 57 - height
        width: 60
        height: 1
        color: Theme.groupEdit.line
    }
    Rectangle {
        x: foot.x + foot.width + 15
        y: root.height - 57 - height
        width: 60
        height: 1
        color: Theme.groupEdit.line
    }
}
