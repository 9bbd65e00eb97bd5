import QtQuick
import IMClient.UI

// The underlined input field the password-reset screens build every field with (the text-field
// factory's field): a 30 x 40 left view holding the icon (by image name) at (2, 8) in 25 x 20, an
// optional item on the right, black 14-point text, the placeholder in "#999999" and a 1-point
// line in "#e6e6e6" at y 43. The caller gives its frame. `maxLength` (0: none) cuts the text after
// each edit, but not while an input-method composition is still open.
Item {
    id: root
    property alias text: input.text
    required property string placeholder
    property string icon
    property Item rightView
    property int maxLength: 0
    property alias echoMode: input.echoMode
    readonly property TextInput input: input
    implicitHeight: 44

    Item {
        id: leftView
        width: 30
        height: 40
        Icon {
            objectName: "textFieldIcon"
            x: 2
            y: 8
            width: 25
            height: 20
            visible: root.icon.length > 0
            name: root.icon
            size: 20
        }
    }
    TextInput {
        id: input
        objectName: "textFieldInput"
        anchors.left: leftView.right
        anchors.right: rightHolder.left
        height: 40
        verticalAlignment: TextInput.AlignVCenter
        font: Fonts.system(14)
        color: Theme.black
        clip: true
        onTextEdited: {
            if (root.maxLength > 0 && !input.inputMethodComposing && input.text.length > root.maxLength)
                input.text = input.text.substring(0, root.maxLength)
        }
        TextLabel {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: input.text.length === 0 && input.preeditText.length === 0
            text: root.placeholder
            color: Theme.textSecondary
            font: Fonts.system(14)
        }
    }
    Item {
        id: rightHolder
        anchors.right: parent.right
        width: root.rightView ? root.rightView.width : 0
        height: 40
        children: root.rightView ? [root.rightView] : []
    }
    Rectangle {
        y: 43
        width: root.width
        height: 1
        color: Theme.separator
    }
}
