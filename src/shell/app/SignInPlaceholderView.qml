import QtQuick
import IMClient.UI
import IMClient.Shell

// The sign-in screen until its subsystem arrives: a note, and the configuration error when the
// client could not read its configuration file.
Rectangle {
    id: root
    required property SignInPlaceholderViewController controller
    color: Theme.background

    Column {
        anchors.centerIn: parent
        width: root.width - 40
        spacing: 12
        TextLabel {
            objectName: "signInMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.text
            font: Fonts.system(16)
            text: root.controller ? root.controller.message : ""
        }
        TextLabel {
            objectName: "signInConfigError"
            visible: text !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.badge
            font: Fonts.system(13)
            text: root.controller ? root.controller.configError : ""
        }
    }
}
