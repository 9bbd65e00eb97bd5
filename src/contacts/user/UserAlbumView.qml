import QtQuick
import IMClient.UI

// The user's photos and voices, counted.
Rectangle {
    id: root
    required property var controller
    color: Theme.userInfo.background

    Column {
        y: 9
        width: root.width
        UserViewCell {
            objectName: "photosRow"
            width: parent.width
            title: Tr.tr("照片")
            info: root.controller.photos
        }
        UserViewCell {
            objectName: "voicesRow"
            width: parent.width
            title: Tr.tr("语音")
            info: root.controller.voices
        }
    }
}
