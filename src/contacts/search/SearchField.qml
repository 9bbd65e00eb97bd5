import QtQuick
import IMClient.UI

// The white search field of the contact screens: a left view of 30 x 34 points with the search
// icon, the text and the placeholder "搜索", corner radius 4. `edited` on every change of the
// text, `accepted` on the return key; endEditing() takes the focus away.
Rectangle {
    id: root
    property alias text: input.text
    property int fontSize: 15
    property bool clearButton: false
    readonly property TextInput input: input
    signal edited(string text)
    signal accepted()

    function endEditing() { input.focus = false }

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
        objectName: "searchField"
        anchors.left: searchIcon.right
        anchors.right: clear.visible ? clear.left : parent.right
        anchors.rightMargin: 4
        height: parent.height
        verticalAlignment: TextInput.AlignVCenter
        font: Fonts.system(root.fontSize)
        color: Theme.black
        clip: true
        onTextChanged: root.edited(text)
        onAccepted: root.accepted()
    }
    TextLabel {
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: input.text.length === 0 && input.preeditText.length === 0
        text: Tr.tr("搜索")
        color: Theme.textMuted
        font: Fonts.system(root.fontSize)
    }
    Icon {
        id: clear
        objectName: "searchClear"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: root.clearButton && input.activeFocus && input.text.length > 0
        size: 16
        name: "search_clear"
        MouseArea {
            anchors.fill: parent
            onClicked: input.text = ""
        }
    }
}
