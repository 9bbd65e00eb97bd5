import QtQuick
import IMClient.UI

// The signature and self-description editors: a text area with its placeholder and the count
// against the limit; "取消" and "完成" in the bar. A finished edit past the limit is cut at a
// whole character; nothing is cut while an input method composes.
Rectangle {
    id: root
    required property UserEditFieldViewController controller
    color: Theme.settings.background

    MouseArea {
        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }
    Rectangle {
        width: root.width
        height: 87
        color: Theme.white
        TextEdit {
            id: edit
            objectName: "textArea"
            anchors.fill: parent
            anchors.margins: 8
            anchors.bottomMargin: 20
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font: Fonts.system(15)
            color: Theme.black
            Component.onCompleted: text = root.controller.text
            onTextChanged: if (text !== root.controller.text) root.controller.edit(text, inputMethodComposing)
            onInputMethodComposingChanged: if (!inputMethodComposing) root.controller.edit(text, false)
        }
        Connections {
            target: root.controller
            function onTextChanged() {
                if (!edit.inputMethodComposing && edit.text !== root.controller.text) edit.text = root.controller.text
            }
        }
        TextLabel {
            objectName: "textPlaceholder"
            visible: edit.text.length === 0 && edit.preeditText.length === 0
            x: 8
            y: 8
            text: root.controller.placeholder
            color: Theme.textMuted
            font: Fonts.system(15)
        }
        TextLabel {
            objectName: "textCount"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 4
            text: root.controller.text.length + "/" + root.controller.limit
            color: Theme.textMuted
            font: Fonts.system(12)
        }
    }
}
