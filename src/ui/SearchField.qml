import QtQuick
import IMClient.UI

// The search field: white, rounded, the search picture in a left view, the text and a
// placeholder, and a clear button while editing when asked for. `edited` on every change of the
// text, `accepted` on the return key (which also ends editing); endEditing() takes the focus away.
// SearchField { placeholder: Tr.tr("搜索群成员"); onEdited: (t) => controller.search(t) }
Rectangle {
    id: root
    property alias text: input.text
    property string placeholder: Tr.tr("搜索")
    property string icon: "contact_index_search"  // empty: no picture
    property real leftViewWidth: icon.length > 0 ? 30 : 8
    property int fontSize: 15
    property bool clearButton: false
    property color textColor: Theme.kit.searchText
    property string inputName: "searchField"
    readonly property TextInput input: input
    signal edited(string text)
    signal accepted()

    function endEditing() { input.focus = false }

    implicitWidth: 200
    implicitHeight: 34
    radius: 4
    color: Theme.kit.search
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
        objectName: root.inputName
        x: root.leftViewWidth
        width: root.width - x - (clear.visible ? clear.width + 4 : 6)
        height: root.height
        verticalAlignment: TextInput.AlignVCenter
        font: Fonts.system(root.fontSize)
        color: root.textColor
        clip: true
        onTextChanged: root.edited(text)
        onAccepted: {
            root.accepted()
            input.focus = false
        }
    }
    TextLabel {
        objectName: "searchPlaceholder"
        x: input.x
        height: root.height
        verticalAlignment: Text.AlignVCenter
        visible: input.text.length === 0 && input.preeditText.length === 0
        text: root.placeholder
        color: Theme.kit.searchPlaceholder
        font: Fonts.system(root.fontSize)
    }
    Icon {
        id: clear
        objectName: "searchClear"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: root.clearButton && input.activeFocus && input.text.length > 0
        size: 16
        name: "search_clear"
        MouseArea {
            anchors.fill: parent
            anchors.margins: -6
            onClicked: input.text = ""
        }
    }
}
