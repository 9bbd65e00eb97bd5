import QtQuick
import IMClient.UI

// The group field editor. Types 0 (name) and 1 (my nickname): a one-line field in a white box
// with the limit note under it. Type 2 (notice): the notice in a white panel with its counter,
// and "本群建立者及管理员可编辑" at the foot. Read-only where the role may not save. A tap on the
// background or a downward swipe closes the keyboard. The screen keeps the text; the field shows
// what it kept once no input method is composing.
Rectangle {
    id: root
    required property var controller
    readonly property bool notice: controller.changeType === 2
    color: Theme.groupEdit.background

    // A tap or a swipe on the background.
    MouseArea {
        objectName: "editBackground"
        anchors.fill: parent
        onReleased: root.forceActiveFocus()
    }

    // ---- types 0 and 1 ----
    Rectangle {
        id: fieldBox
        objectName: "editFieldBox"
        visible: !root.notice
        x: 16
        y: 20
        width: root.width - 32
        height: 40
        radius: 5
        color: Theme.groupEdit.field
        border.width: 1
        border.color: Theme.groupEdit.fieldBorder
        TextInput {
            id: field
            objectName: "editTextField"
            enabled: !root.notice
            x: 8
            width: parent.width - 16
            anchors.verticalCenter: parent.verticalCenter
            readOnly: !root.controller.editable
            color: root.controller.editable ? Theme.black : Theme.groupEdit.readOnlyText
            font: Fonts.system(15)
            clip: true
            selectByMouse: true
            Component.onCompleted: if (!root.notice) text = root.controller.text
            onTextChanged: if (!root.notice) root.controller.editText(text, preeditText)
            onPreeditTextChanged: if (!root.notice) root.controller.editText(text, preeditText)
            Keys.onReturnPressed: root.controller.doSave()
        }
        TextLabel {
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: field.text.length === 0 && field.preeditText.length === 0
            text: Tr.tr(root.controller.placeholder)
            color: Theme.textMuted
            font: Fonts.system(15)
        }
    }
    TextLabel {
        objectName: "editNote"
        visible: !root.notice
        x: 16
        y: fieldBox.y + fieldBox.height + 8
        width: fieldBox.width
        wrapMode: Text.Wrap
        text: root.controller.noteKey.length > 0 ? "* " + Tr.tr(root.controller.noteKey) : ""
        color: Theme.groupEdit.note
        font: Fonts.system(12)
    }

    // ---- type 2 ----
    Rectangle {
        id: panel
        visible: root.notice
        width: root.width
        height: 210
        color: Theme.white
        Flickable {
            id: noticeBox
            objectName: "noticeScroll"
            x: 16
            width: parent.width - 32
            height: 197 - 18
            clip: true
            contentWidth: width
            contentHeight: noticeEdit.height
            boundsBehavior: Flickable.StopAtBounds
            // The edit fills the box, so that a tap anywhere in it places the cursor (below the
            // last line: at the end).
            TextEdit {
                id: noticeEdit
                objectName: "editNotice"
                enabled: root.notice
                width: noticeBox.width
                height: Math.max(implicitHeight, noticeBox.height)
                topPadding: 8
                readOnly: !root.controller.editable
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                color: root.controller.editable ? Theme.black : Theme.groupEdit.readOnlyText
                font: Fonts.system(15)
                selectByMouse: true
                Component.onCompleted: if (root.notice) text = root.controller.text
                onTextChanged: if (root.notice) root.controller.editText(text, preeditText)
                onPreeditTextChanged: if (root.notice) root.controller.editText(text, preeditText)
                onCursorRectangleChanged: {
                    if (cursorRectangle.y + cursorRectangle.height > noticeBox.contentY + noticeBox.height)
                        noticeBox.contentY = cursorRectangle.y + cursorRectangle.height - noticeBox.height
                    else if (cursorRectangle.y < noticeBox.contentY)
                        noticeBox.contentY = cursorRectangle.y
                }
            }
        }
        TextLabel {
            x: 16
            y: 8
            visible: noticeEdit.text.length === 0 && noticeEdit.preeditText.length === 0
            text: Tr.tr(root.controller.placeholder)
            color: Theme.textMuted
            font: Fonts.system(15)
        }
        TextLabel {
            objectName: "noticeCounter"
            visible: root.controller.editable
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: 197 - height
            text: root.controller.counterText
            color: Theme.groupEdit.note
            font: Fonts.system(12)
        }
        Rectangle {
            y: parent.height - 1
            width: parent.width
            height: 1
            color: Theme.groupEdit.tipLine
        }
    }
    TextLabel {
        id: foot
        objectName: "noticeFoot"
        visible: root.notice
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height - 50 - height
        text: Tr.tr("本群建立者及管理员可编辑")
        color: Theme.groupEdit.footNote
        font: Fonts.named("Helvetica", 13)
    }
    Rectangle {
        visible: root.notice
        x: foot.x - 16 - width
        y: foot.y + foot.height / 2
        width: 60
        height: 1
        color: Theme.groupEdit.footNote
    }
    Rectangle {
        visible: root.notice
        x: foot.x + foot.width + 15
        y: foot.y + foot.height / 2
        width: 60
        height: 1
        color: Theme.groupEdit.footNote
    }

    // The field shows what the screen kept, once no input method is composing.
    Connections {
        target: root.controller
        function onTextChanged() {
            const input = root.notice ? noticeEdit : field
            if (input.preeditText.length === 0 && input.text !== root.controller.text)
                input.text = root.controller.text
        }
    }
}
