import QtQuick
import IMClient.UI

// One field of the send-red-packet form: a white line with a caption at each side and the input
// between them. The screen's controller decides what the field holds (accept), so a refused edit
// puts the controller's text back.
Rectangle {
    id: root
    property string leftText
    property string rightText
    property string text
    property string placeholder
    property bool alignRight: true
    property bool editable: true
    property int inputHints: Qt.ImhNone
    property var accept: function(t) { return true }
    width: parent ? parent.width - 30 : 0
    x: 15
    height: 40
    color: Theme.redPacket.field

    TextLabel {
        id: left
        width: root.leftText.length > 0 ? 80 : 20
        height: parent.height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: root.leftText
        font: Fonts.system(14)
        color: Theme.redPacket.fieldText
    }
    TextInput {
        id: input
        objectName: root.objectName + "Input"
        anchors { left: left.right; right: right.left; verticalCenter: parent.verticalCenter }
        horizontalAlignment: root.alignRight ? TextInput.AlignRight : TextInput.AlignLeft
        font: Fonts.system(14)
        color: Theme.redPacket.fieldText
        enabled: root.editable
        inputMethodHints: root.inputHints
        clip: true
        text: root.text
        onTextEdited: {
            if (!root.accept(text)) text = root.text
        }
        TextLabel {
            anchors.fill: parent
            horizontalAlignment: parent.horizontalAlignment
            verticalAlignment: Text.AlignVCenter
            visible: input.text.length === 0
            text: root.placeholder
            font: Fonts.system(14)
            color: Theme.textMuted
            elide: Text.ElideRight
        }
    }
    TextLabel {
        id: right
        anchors.right: parent.right
        width: root.rightText.length > 0 ? 80 : 20
        height: parent.height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: root.rightText
        font: Fonts.system(14)
        color: Theme.redPacket.fieldText
    }
}
