import QtQuick
import IMClient.UI
import IMClient.Media

// The big-file viewer: the file's picture, name and size, the progress bar while a download is
// running or paused, the one button and the hint below it.
Rectangle {
    id: root
    required property BigFileViewerController controller
    color: Theme.bigFile.background

    readonly property var buttonColours: [Theme.bigFile.open, Theme.bigFile.pause, Theme.bigFile.download,
                                          Theme.bigFile.download]

    Icon {
        id: fileIcon
        objectName: "fileIcon"
        x: (root.width - 88) / 2
        y: 30
        width: 88
        height: 108
        size: 96
        name: root.controller.iconName
    }
    TextLabel {
        id: nameLabel
        objectName: "fileName"
        x: 30
        y: fileIcon.Frame.maxY + 30
        width: root.width - 60
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideMiddle
        color: Theme.bigFile.name
        font: Fonts.system(17)
        text: root.controller.fileName
    }
    TextLabel {
        id: sizeLabel
        objectName: "fileSize"
        x: 30
        y: nameLabel.Frame.maxY + 10
        width: root.width - 60
        horizontalAlignment: Text.AlignHCenter
        color: Theme.bigFile.size
        font: Fonts.system(13)
        text: root.controller.sizeText
    }
    Rectangle {
        objectName: "downloadProgress"
        visible: root.controller.progressVisible
        x: 40
        y: sizeLabel.Frame.maxY + 14.5
        width: root.width - 80
        height: 1.5
        color: Theme.bigFile.track
        Rectangle {
            objectName: "downloadProgressDone"
            width: parent.width * Math.max(0, Math.min(1, root.controller.progress))
            height: parent.height
            color: Theme.bigFile.progress
        }
    }
    TextButton {
        id: button
        objectName: "operationButton"
        x: 40
        y: sizeLabel.Frame.maxY + (root.controller.progressVisible ? 34 : 16)
        width: root.width - 80
        height: 37
        radius: 4
        color: root.buttonColours[Math.max(0, Math.min(3, root.controller.buttonState))]
        title: root.controller.buttonTitle
        titleColor: Theme.bigFile.buttonText
        fontSize: 16
        onClicked: root.controller.fireButtonClick()
    }
    TextLabel {
        objectName: "hint"
        visible: root.controller.hintVisible
        x: 40
        y: button.Frame.maxY + 13
        width: root.width - 80
        height: 87
        wrapMode: Text.Wrap
        color: Theme.bigFile.hint
        font: Fonts.system(12)
        text: root.controller.hint
    }
}
