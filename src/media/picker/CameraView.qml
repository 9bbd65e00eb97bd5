import QtQuick
import QtMultimedia
import IMClient.UI

// Our camera: the preview over the whole window, a close button, and the shutter (a white disc;
// in video mode it turns red while recording). Without a camera it says so.
Rectangle {
    id: root
    required property var controller
    color: Theme.media.stage

    VideoOutput {
        id: preview
        objectName: "cameraPreview"
        anchors.fill: parent
        visible: root.controller.available
        fillMode: VideoOutput.PreserveAspectCrop
        Component.onCompleted: root.controller.attachVideoSink(preview.videoSink)
    }

    Column {
        objectName: "cameraUnavailable"
        visible: !root.controller.available
        anchors.centerIn: parent
        spacing: 12
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "camera_none"
            size: 64
        }
        TextLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            color: Theme.media.dimText
            font: Fonts.system(15)
            text: Tr.tr("没有可用的相机")
        }
    }

    Item {
        objectName: "cameraClose"
        x: 8
        y: 24
        width: 44
        height: 44
        Icon { anchors.centerIn: parent; name: "camera_close"; size: 26 }
        MouseArea { anchors.fill: parent; onClicked: root.controller.cancel() }
    }

    TextLabel {
        objectName: "cameraMode"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height - 150
        color: Theme.media.text
        font: Fonts.system(14)
        text: root.controller.recording ? Tr.tr("录制中") : root.controller.title
    }

    Rectangle {
        objectName: "cameraShutter"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height - 110
        width: 72
        height: 72
        radius: 36
        color: "transparent"
        border.color: Theme.media.shutter
        border.width: 4
        opacity: root.controller.available ? 1 : 0.4
        Rectangle {
            anchors.centerIn: parent
            width: root.controller.recording ? 28 : 58
            height: width
            radius: root.controller.recording ? 6 : width / 2
            color: root.controller.videoMode ? Theme.media.recording : Theme.media.shutter
        }
        Icon {
            anchors.centerIn: parent
            visible: !root.controller.recording
            name: root.controller.videoMode ? "camera_video" : "camera_photo"
            size: 26
            color: root.controller.videoMode ? Theme.media.text : Theme.media.stage
        }
        MouseArea { anchors.fill: parent; onClicked: root.controller.shutter() }
    }
}
