import QtQuick
import IMClient.UI
import IMClient.Shell

// A screen that is not part of the application yet: says so in the user's language.
Rectangle {
    id: root
    required property PlaceholderViewController controller
    color: Theme.background

    Column {
        anchors.centerIn: parent
        width: root.width - 40
        spacing: 10
        TextLabel {
            objectName: "placeholderMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.text
            font: Fonts.system(16)
            text: root.controller ? root.controller.message : ""
        }
    }
}
