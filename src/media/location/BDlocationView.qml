import QtQuick
import IMClient.UI
import IMClient.Media

// The earlier location picker: the position panel over all but the last 120 points, one line of
// address and "发送" near the bottom.
Rectangle {
    id: root
    required property BDlocationViewController controller
    color: Theme.location.background

    PositionPanel {
        objectName: "positionPanel"
        x: 0
        y: 0
        width: root.width
        height: root.height - 120
        controller: root.controller
    }
    TextLabel {
        objectName: "addressLabel"
        x: 20
        y: root.height - 104
        width: root.width - 105
        height: 30
        maximumLineCount: 1
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: Theme.location.address
        font: Fonts.named("Helvetica", 16)
        text: root.controller.address
    }
    TextButton {
        objectName: "sendButton"
        x: root.width - 80
        y: root.height - 104
        width: 60
        height: 30
        radius: 3
        color: Theme.location.send
        title: Tr.tr("发送")
        titleColor: Theme.location.sendText
        fontSize: 14
        onClicked: root.controller.sendClick()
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
