import QtQuick
import IMClient.UI

// What a list shows when it has nothing: a picture of the icon set and a line of text, centred.
// EmptyState { icon: "empty_chats"; text: Tr.tr("暂无会话") }
Item {
    id: root
    required property string icon
    required property string text
    property real iconSize: 88
    implicitWidth: 240
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        width: root.width
        spacing: 12
        Icon {
            objectName: "emptyStateIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.icon
            size: root.iconSize
        }
        TextLabel {
            objectName: "emptyStateText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.text
            color: Theme.messages.emptyText
            font: Fonts.system(15)
        }
    }
}
