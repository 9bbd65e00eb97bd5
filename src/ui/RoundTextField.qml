import QtQuick
import IMClient.UI

// A rounded input field: a left inset (blank, or an item such as a calling-code button), the
// text, an optional right item (an eye, a "发送" button) and a grey placeholder.
Rectangle {
    id: root
    property alias text: input.text
    property string placeholder
    property string inputName
    property bool secure: false
    property int fontSize: 14
    property Item leftView
    property Item rightView
    readonly property TextInput input: input
    signal edited(string text)
    signal editingDone()
    height: 41
    radius: 20.5
    border.width: 1
    border.color: Theme.textMuted
    color: Theme.white

    Item {
        id: leftHolder
        width: root.leftView ? root.leftView.width : 20
        height: root.height
        children: root.leftView ? [root.leftView] : []
    }
    TextInput {
        id: input
        objectName: root.inputName
        anchors.left: leftHolder.right
        anchors.right: rightHolder.left
        anchors.rightMargin: 6
        height: root.height
        verticalAlignment: TextInput.AlignVCenter
        font: Fonts.system(root.fontSize)
        color: Theme.textStrong
        clip: true
        echoMode: root.secure ? TextInput.Password : TextInput.Normal
        onTextEdited: root.edited(text)
        onEditingFinished: root.editingDone()
        TextLabel {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: input.text.length === 0 && input.preeditText.length === 0
            text: root.placeholder
            color: Theme.textMuted
            font: input.font
            elide: Text.ElideRight
        }
    }
    Item {
        id: rightHolder
        anchors.right: root.right
        width: root.rightView ? root.rightView.width : 0
        height: root.height
        children: root.rightView ? [root.rightView] : []
    }
}
