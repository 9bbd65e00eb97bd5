import QtQuick
import QtQuick.Dialogs
import IMClient.UI
import IMClient.Chat

// A chat screen of the chat base: the chat screen's view, the red-packet opening card over it, and
// the file dialog of the file picker (not the platform's own; the fifteen document types as its
// filters).
Item {
    id: root
    required property var controller

    // Made with its controller already set, as the navigation view makes a screen's view.
    Loader {
        objectName: "chatScreenView"
        anchors.fill: parent
        Component.onCompleted: setSource(Qt.resolvedUrl("ChatScreenView.qml"), { controller: root.controller })
    }

    // The opening card of a tapped red packet (it draws its own dimmed background).
    Loader {
        id: redCardLayer
        objectName: "redCardLayer"
        anchors.fill: parent
        z: 10
        function reload() {
            if (root.controller.redCard) setSource(root.controller.redCardView, { card: root.controller.redCard })
            else source = ""
        }
        Component.onCompleted: reload()
    }
    Connections {
        target: root.controller
        function onRedCardChanged() { redCardLayer.reload() }
    }

    FileDialog {
        id: fileDialog
        objectName: "talkFileDialog"
        fileMode: FileDialog.OpenFile
        options: FileDialog.DontUseNativeDialog | FileDialog.ReadOnly
        nameFilters: root.controller.fileNameFilters
        onAccepted: root.controller.documentPicked(selectedFile)
        onRejected: root.controller.documentPickerCancelled()
    }
    Connections {
        target: root.controller
        function onFileDialogChanged() {
            if (root.controller.fileDialogOpen) fileDialog.open()
            else fileDialog.close()
        }
    }
}
