import QtQuick
import IMClient.UI

// The blue band at the top of the transfer and mute lists: a white search field 7 points inside
// it, 34 high, radius 4, with the search icon and the placeholder "搜索群成员". `edited` on every
// change, `accepted` on the return key.
Rectangle {
    id: root
    property alias text: input.text
    readonly property TextInput input: input
    signal edited(string text)
    signal accepted(string text)

    function endEditing() { input.focus = false }

    height: 50
    color: Theme.brand

    Rectangle {
        x: 7
        y: 7
        width: parent.width - 14
        height: 34
        radius: 4
        color: Theme.white
        clip: true
        Icon {
            id: searchIcon
            width: 30
            height: 34
            size: 14
            name: "contact_index_search"
        }
        TextInput {
            id: input
            objectName: "memberSearchField"
            anchors.left: searchIcon.right
            anchors.right: parent.right
            anchors.rightMargin: 4
            height: parent.height
            verticalAlignment: TextInput.AlignVCenter
            font: Fonts.system(15)
            color: Theme.black
            clip: true
            onTextChanged: root.edited(text)
            onAccepted: root.accepted(text)
        }
        TextLabel {
            anchors.fill: input
            verticalAlignment: Text.AlignVCenter
            visible: input.text.length === 0 && input.preeditText.length === 0
            text: Tr.tr("搜索群成员")
            color: Theme.textMuted
            font: Fonts.system(15)
        }
    }
}
