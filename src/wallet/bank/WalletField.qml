import QtQuick
import IMClient.UI

// A borderless one-line input with its placeholder (the wallet's forms): the screen owns the
// text; each edit goes to `edited`.
Item {
    id: root
    property string text
    property string placeholder
    property int fontSize: 15
    property int inputHints: Qt.ImhNone
    property string inputName: "walletField"
    signal edited(string text)
    implicitHeight: 30

    TextInput {
        id: input
        objectName: root.inputName
        anchors.fill: parent
        verticalAlignment: TextInput.AlignVCenter
        font: Fonts.system(root.fontSize)
        color: Theme.black
        clip: true
        inputMethodHints: root.inputHints
        text: root.text
        onTextEdited: root.edited(text)
    }
    TextLabel {
        anchors.verticalCenter: parent.verticalCenter
        visible: input.text.length === 0
        text: root.placeholder
        font: Fonts.system(root.fontSize)
        color: Theme.textSecondary
    }
}
