import QtQuick
import QtQuick.Controls
import IMClient.UI
import IMClient.Moments

// The comment bar (a growing field from 35 to 120, the sticker button, the send button shown while
// the field holds text) and, under it, the sticker panel that takes the keyboard's place. The
// text's rules live in the input tool (CircleFriendsCommentInputTool).
Item {
    id: bar
    // The screen: stickerPanelShown, stickers, selectEmoji(desc), keyboardWillShow() and the
    // commentFocusRequested signal (the timeline and the post detail).
    required property QtObject controller
    required property CircleFriendsCommentInputTool input
    readonly property real panelHeight: controller.stickerPanelShown ? 216 : 0
    readonly property Item field: field

    height: fieldBox.height + 16 + panelHeight

    Connections {
        target: bar.controller
        function onCommentFocusRequested() { field.forceActiveFocus() }
    }
    Connections {
        target: bar.input
        function onCaretChanged() { field.cursorPosition = Math.min(bar.input.caret, field.length) }
        function onTextChanged() { if (field.text !== bar.input.text) field.text = bar.input.text }
    }

    Rectangle {
        width: parent.width
        height: fieldBox.height + 16
        color: Theme.groupedBackground
        Rectangle { width: parent.width; height: 0.5; color: Theme.separator }

        Rectangle {
            id: fieldBox
            x: 5; y: 8
            width: (bar.input.sendVisible ? send.x : parent.width) - 5 - 35 - 5 - 5
            height: Math.min(120, Math.max(35, field.implicitHeight))
            radius: 4
            color: Theme.white
            border.color: Theme.separator
            Flickable {
                id: flick
                anchors.fill: parent
                contentHeight: field.implicitHeight
                clip: true
                TextArea.flickable: TextArea {
                    id: field
                    objectName: "commentField"
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: Fonts.system(16)
                    placeholderText: Tr.tr("输入消息")
                    background: null
                    onActiveFocusChanged: if (activeFocus) bar.controller.keyboardWillShow()
                    onTextChanged: bar.input.textEdited(text, inputMethodComposing)
                    Keys.onReturnPressed: (event) => { event.accepted = true; bar.input.returnPressed() }
                    Keys.onEnterPressed: (event) => { event.accepted = true; bar.input.returnPressed() }
                }
            }
        }
        Item {
            objectName: "emojiButton"
            x: fieldBox.x + fieldBox.width + 5
            y: parent.height - 8 - 35
            width: 35; height: 35
            Icon {
                anchors.centerIn: parent
                size: 30
                name: bar.input.emojiSelected ? "chat_keyboard_normal" : "im_input_expression_normal"
            }
            TapHandler { onTapped: bar.input.clickEmoji(field.selectionStart) }
        }
        TextButton {
            id: send
            objectName: "sendButton"
            visible: bar.input.sendVisible
            x: parent.width - 5 - 60
            y: parent.height - 8 - 35
            width: 60; height: 35
            radius: 5
            color: Theme.brand
            title: Tr.tr("发送")
            titleColor: Theme.white
            fontSize: 15
            onClicked: bar.input.clickSendBtn()
        }
    }

    // The sticker panel.
    Rectangle {
        objectName: "stickerPanel"
        visible: bar.controller.stickerPanelShown
        y: fieldBox.height + 16
        width: parent.width
        height: bar.panelHeight
        color: Theme.moments.panel
        GridView {
            id: grid
            objectName: "stickerGrid"
            anchors { fill: parent; margins: 10 }
            clip: true
            readonly property real side: Math.round(parent.width * 0.08)
            cellWidth: side + 15
            cellHeight: side + 10
            model: bar.controller.stickers
            delegate: Item {
                required property var modelData
                required property int index
                objectName: "sticker" + index
                width: grid.cellWidth; height: grid.cellHeight
                Image {
                    width: grid.side; height: grid.side
                    source: modelData.source
                    sourceSize: Qt.size(width * 2, height * 2)
                    fillMode: Image.PreserveAspectFit
                }
                TapHandler { onTapped: bar.controller.selectEmoji(modelData.desc) }
            }
        }
    }
}
