import QtQuick
import IMClient.UI

// A field of a form page: a caption above a rounded box with the input, its placeholder, an
// optional picture at its left and a clear button while editing, and a hint under the box. The
// screen owns the text: the field reports each edit with whether an input method is still
// composing (`edited`), and shows what the screen kept (`text`, cut to a limit or cleared) once
// composing ends. `accepted` on the return key, `cleared` on the clear button.
// FormField { caption: Tr.tr("设置备注"); placeholder: Tr.tr("输入备注"); text: controller.remark
//             onEdited: (t, composing) => controller.editRemark(t, composing) }
Column {
    id: root
    property string caption
    property string text
    property string placeholder
    property string hint
    property string leadingAvatar  // a picture at the left of the input; empty: none
    property bool clearButton: true
    property string inputName: "formField"
    property real boxHeight: 51
    property int fontSize: 15
    readonly property TextInput input: input
    signal edited(string text, bool composing)
    signal accepted()
    signal cleared()

    function endEditing() { input.focus = false }

    spacing: 2

    TextLabel {
        objectName: "formCaption"
        visible: root.caption.length > 0
        text: root.caption
        color: Theme.kit.fieldCaption
        font: Fonts.system(13)
    }
    Rectangle {
        id: box
        objectName: "formBox"
        width: root.width
        height: root.boxHeight
        radius: 7
        color: Theme.kit.field
        clip: true

        Avatar {
            id: leading
            objectName: "formAvatar"
            visible: root.leadingAvatar.length > 0
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            size: Math.min(37, box.height - 10)
            radius: 5
            source: root.leadingAvatar
        }
        TextInput {
            id: input
            objectName: root.inputName
            x: leading.visible ? leading.x + leading.width + 10 : 14
            width: parent.width - x - (clear.visible ? 40 : 14)
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.kit.fieldText
            font: Fonts.system(root.fontSize)
            clip: true
            selectByMouse: true
            Component.onCompleted: text = root.text
            onTextChanged: root.edited(text, inputMethodComposing)
            onInputMethodComposingChanged: if (!inputMethodComposing) root.edited(text, false)
            onAccepted: root.accepted()
        }
        TextLabel {
            objectName: "formPlaceholder"
            x: input.x
            anchors.verticalCenter: parent.verticalCenter
            visible: input.text.length === 0 && input.preeditText.length === 0
            text: root.placeholder
            color: Theme.kit.searchPlaceholder
            font: Fonts.system(root.fontSize)
        }
        Icon {
            id: clear
            objectName: "formClear"
            visible: root.clearButton && input.activeFocus && input.text.length > 0
            name: "textflied_clear"
            size: 20
            x: parent.width - 34
            anchors.verticalCenter: parent.verticalCenter
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                onClicked: {
                    input.text = ""
                    root.cleared()
                }
            }
        }
    }
    TextLabel {
        objectName: "formHint"
        visible: root.hint.length > 0
        height: 30
        verticalAlignment: Text.AlignVCenter
        text: root.hint
        color: Theme.kit.fieldCaption
        font: Fonts.system(13)
    }

    // What the screen kept goes back into the input, never while composing.
    onTextChanged: if (!input.inputMethodComposing && input.text !== root.text) input.text = root.text
}
