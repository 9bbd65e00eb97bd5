import QtQuick
import IMClient.UI
import IMClient.Media

// The moments publisher's location picker: the position panel above, the white panel with the
// address and "发送" below; the two hidden green buttons switch the panel's modes.
Rectangle {
    id: root
    required property MyLocationViewController controller
    color: Theme.location.background

    PositionPanel {
        objectName: "positionPanel"
        x: 0
        y: 0
        width: root.width
        height: root.height - 120
        controller: root.controller
    }
    Rectangle {
        objectName: "bottomControlView"
        x: 0
        y: root.height - 120
        width: root.width
        height: 120
        color: Theme.location.background
        TextLabel {
            objectName: "addressLabel"
            x: 20
            y: 10
            width: root.width - 105
            height: 38
            maximumLineCount: 2
            wrapMode: Text.WrapAnywhere
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: Theme.location.address
            font: Fonts.named("Helvetica", 16)
            text: root.controller.address
        }
        TextButton {
            objectName: "sendButton"
            x: root.width - 80
            y: 16
            width: 60
            height: 30
            radius: 3
            color: Theme.location.send
            title: Tr.tr("发送")
            titleColor: Theme.location.sendText
            fontSize: 14
            onClicked: root.controller.sendClick()
        }
    }
    TextButton {
        objectName: "dingweiButton"
        visible: false
        x: 30
        y: 50
        width: 160
        height: 45
        radius: 3
        color: Theme.location.hiddenButton
        title: Tr.tr("开启定位")
        titleColor: Theme.location.sendText
        fontSize: 18
        onClicked: root.controller.dingweiClick()
    }
    TextButton {
        objectName: "luopanButton"
        visible: false
        x: 200
        y: 50
        width: 160
        height: 45
        radius: 3
        color: Theme.location.hiddenButton
        title: Tr.tr("罗盘模式")
        titleColor: Theme.location.sendText
        fontSize: 18
        onClicked: root.controller.luopanClick()
    }
}
