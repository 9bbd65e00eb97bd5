import QtQuick
import IMClient.UI
import IMClient.Media

// The scanner: the camera picture filling the window (cropped at the sides), a dimming layer, the
// moving scan line inside the scan rectangle, the back button, the album and torch buttons and
// the hint above them. The controller decides everything; the view reports its size.
Rectangle {
    id: root
    required property ScanQRCodeViewController controller
    readonly property QRcodeView scan: controller.scanView
    readonly property rect scanRect: scan.scanRect
    readonly property real bottomGap: height >= 812 ? 30 : 10
    color: Theme.qrcode.stage
    clip: true

    onWidthChanged: controller.layout(width, height)
    onHeightChanged: controller.layout(width, height)
    Component.onCompleted: controller.layout(width, height)

    // Aspect fill: the frame scaled to cover the view, centred.
    PictureItem {
        id: preview
        objectName: "scanPreview"
        readonly property real fill: hasImage ? Math.max(root.width / image.width, root.height / image.height) : 1
        width: hasImage ? image.width * fill : root.width
        height: hasImage ? image.height * fill : root.height
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        image: root.scan.preview
    }

    Rectangle {
        objectName: "scanMask"
        anchors.fill: parent
        color: Theme.qrcode.mask
    }

    Item {
        id: middle
        objectName: "scanMiddle"
        x: root.scanRect.x
        y: root.scanRect.y
        width: root.scanRect.width
        height: root.scanRect.height
        clip: true

        Rectangle {
            id: scanLine
            objectName: "scanLine"
            width: parent.width
            height: 40
            visible: root.scan.scanLineVisible
            y: root.scan.scanLineFrom
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.qrcode.clear }
                GradientStop { position: 1.0; color: Theme.qrcode.scanLine }
            }
            NumberAnimation on y {
                running: UiSettings.animations && scanLine.visible
                from: root.scan.scanLineFrom
                to: root.scan.scanLineTo
                duration: 3000
                loops: Animation.Infinite
                easing.type: Easing.InOutQuad
            }
        }
    }

    // The border and the corner marks (both clear on the scanner screen).
    Rectangle {
        objectName: "scanBorder"
        visible: root.scan.showBorderLine
        x: root.scanRect.x + 0.5
        y: root.scanRect.y + 0.5
        width: root.scanRect.width - 1
        height: root.scanRect.height - 1
        color: Theme.qrcode.clear
        border.width: 0.5
        border.color: root.scan.borderLineColor
    }
    Repeater {
        model: root.scan.showCornerLine ? root.scan.cornerLines : []
        delegate: Item {
            required property var modelData
            readonly property point a: modelData[0]
            readonly property point b: modelData[1]
            readonly property point c: modelData[2]
            Rectangle {
                x: Math.min(a.x, b.x) - 0.75
                y: Math.min(a.y, b.y)
                width: 1.5
                height: Math.abs(a.y - b.y)
                color: root.scan.cornerLineColor
            }
            Rectangle {
                x: Math.min(b.x, c.x)
                y: Math.min(b.y, c.y) - 0.75
                width: Math.abs(c.x - b.x)
                height: 1.5
                color: root.scan.cornerLineColor
            }
        }
    }

    Item {
        objectName: "scanBack"
        x: 10
        y: 20
        width: 40
        height: 40
        Icon { anchors.centerIn: parent; name: "back_nav"; size: 24 }
        MouseArea { anchors.fill: parent; onClicked: root.controller.back() }
    }

    TextLabel {
        objectName: "scanHint"
        x: 20
        width: root.width - 40
        height: 40
        y: torch.y - 30 - height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: Theme.qrcode.text
        font: Fonts.bold(16)
        text: Tr.tr("将二维码/条码放入框内，即可自动扫描")
    }

    Item {
        objectName: "scanAlbum"
        width: 50
        height: 70
        x: root.width / 2 - root.width / 4 - width / 2
        y: root.height - root.bottomGap - height
        Icon { anchors.horizontalCenter: parent.horizontalCenter; y: 4; name: "ic_scan_album"; size: 32 }
        TextLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 44
            color: Theme.qrcode.text
            font: Fonts.system(14)
            text: Tr.tr("相册")
        }
        MouseArea { anchors.fill: parent; onClicked: root.controller.openLibary() }
    }

    Item {
        id: torch
        objectName: "scanTorch"
        width: 100
        height: 70
        x: root.width / 2 + root.width / 4 - width / 2
        y: root.height - root.bottomGap - height
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 4
            name: root.controller.torchOn ? "ic_scan_light" : "ic_scan_light_off"
            size: 32
        }
        TextLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 44
            color: Theme.qrcode.text
            font: Fonts.system(14)
            text: root.controller.torchOn ? Tr.tr("关灯") : Tr.tr("开灯")
        }
        MouseArea { anchors.fill: parent; onClicked: root.controller.openLight() }
    }
}
