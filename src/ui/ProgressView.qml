import QtQuick
import IMClient.UI

// A picture that turns once a second for as long as it exists (the loading ring by default).
Item {
    id: root
    property string image: "toast_loading"
    implicitWidth: icon.implicitWidth
    implicitHeight: icon.implicitHeight

    ToastIcon {
        id: icon
        anchors.fill: parent
        name: root.image
        RotationAnimator on rotation {
            objectName: "rotationAnimation"
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: true
        }
    }
}
