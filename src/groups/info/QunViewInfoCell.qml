import QtQuick
import IMClient.UI

// The information row cell: the title at the left and, at the right, whichever of the value text,
// the switch, the QR-code sign, the 60-point head image and the arrow the row shows, with a line
// along the bottom. The avatar row is 80 high with its title lower; the switch shows what the
// screen says (`switchOn`) and reports taps only.
Rectangle {
    id: root
    property string title
    property string info
    property string avatar
    property bool showInfo: false
    property bool showSwitch: false
    property bool showQr: false
    property bool showHead: false
    property bool showLine: true
    property bool showArrow: false
    property bool switchOn: false
    property bool switchEnabled: true
    property string qrImage: "mine_qrcode"
    signal tapped()
    signal switchClicked()

    implicitWidth: 375
    implicitHeight: 50
    color: Theme.white
    clip: true

    MouseArea {
        objectName: "cellArea"
        anchors.fill: parent
        onClicked: root.tapped()
    }
    TextLabel {
        objectName: "cellTitle"
        x: 20
        y: root.showHead ? 25 : 9
        width: Math.min(implicitWidth, root.width - 40 - (root.showInfo ? Math.min(infoLabel.implicitWidth, root.width / 2) : 60))
        height: root.showHead ? 25 : 30
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: root.title
        color: Theme.groupInfo.title
        font: Fonts.named("Helvetica", 15)
    }
    Icon {
        objectName: "cellArrow"
        visible: root.showArrow
        x: root.width - 30
        y: 13
        size: 20
        name: "r_arrow"
    }
    TextLabel {
        id: infoLabel
        objectName: "cellInfo"
        visible: root.showInfo
        x: root.width - 35 - width
        y: 9
        width: Math.min(implicitWidth, root.width - 235 + 110)
        height: 30
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        text: root.info
        color: Theme.groupInfo.info
        font: Fonts.named("Helvetica", 15)
    }
    Icon {
        objectName: "cellQr"
        visible: root.showQr
        x: root.width - 53
        y: 14
        size: 18
        name: root.qrImage
    }
    Avatar {
        objectName: "cellHead"
        visible: root.showHead
        x: root.width - 90
        y: 10
        size: 60
        source: root.avatar
    }
    Item {
        objectName: "cellSwitch"
        visible: root.showSwitch
        x: root.width - 60
        y: 12
        width: 45
        height: 25
        opacity: root.switchEnabled ? 1 : 0.5
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: root.switchOn ? Theme.groupInfo.switchOn : Theme.groupInfo.switchOff
        }
        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: root.switchOn ? parent.width - width - 2 : 2
            color: Theme.white
            border.color: Theme.groupInfo.knobBorder
            border.width: root.switchOn ? 0 : 1
        }
        MouseArea {
            objectName: "cellSwitchArea"
            anchors.fill: parent
            anchors.margins: -8
            enabled: root.switchEnabled
            onClicked: root.switchClicked()
        }
    }
    Rectangle {
        objectName: "cellLine"
        visible: root.showLine
        x: 0
        y: root.height - 1
        width: root.width
        height: 1
        color: Theme.groupInfo.line
    }
}
