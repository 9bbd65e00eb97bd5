import QtQuick
import IMClient.UI

// The search field of the member screens: white, rounded 4, a left view with the search picture,
// a placeholder. `edited` on every change of the text, `accepted` on the return key.
Rectangle {
    id: root
    property alias text: input.text
    property string placeholder
    property string icon: "search"
    property real leftViewWidth: 30
    readonly property TextInput input: input
    signal edited(string text)
    signal accepted()

    radius: 4
    color: Theme.white
    clip: true

    Icon {
        id: leftView
        width: root.leftViewWidth
        height: root.height
        size: 14
        visible: root.icon.length > 0
        name: root.icon
    }
    TextInput {
        id: input
        objectName: "searchField"
        x: root.leftViewWidth
        width: root.width - x - 6
        height: root.height
        verticalAlignment: TextInput.AlignVCenter
        font: Fonts.system(15)
        color: Theme.text
        clip: true
        onTextEdited: root.edited(text)
        onAccepted: {
            root.accepted()
            input.focus = false
        }
    }
    TextLabel {
        x: input.x
        height: root.height
        verticalAlignment: Text.AlignVCenter
        visible: input.text.length === 0 && input.preeditText.length === 0
        text: root.placeholder
        color: Theme.groupMembers.placeholder
        font: Fonts.system(15)
    }
}
