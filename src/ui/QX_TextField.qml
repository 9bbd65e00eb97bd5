import QtQuick
import IMClient.UI

// The underlined input field of the password-reset screens: an icon (by image name) on the left, an optional
// item on the right, 14-point text, a grey placeholder and a separator line at y 43.
// `maxLength` (0: none) cuts the text after each edit, but not while an input-method composition
// is still open.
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
            x: 2
            y: 8
            visible: root.icon.length > 0
            name: root.icon
            size: 22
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
