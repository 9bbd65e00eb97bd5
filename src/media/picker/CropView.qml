import QtQuick
import IMClient.UI
import IMClient.Media

// The square crop: the picture under a square box; outside the box is shaded. Drag moves the
// picture, pinch or wheel zooms it; "取消" and "完成" along the bottom.
Rectangle {
    id: root
    required property var controller
    color: Theme.media.stage
    clip: true

    onWidthChanged: root.controller.setViewSize(root.width, root.height)
    onHeightChanged: root.controller.setViewSize(root.width, root.height)
    Component.onCompleted: root.controller.setViewSize(root.width, root.height)

    PictureItem {
        objectName: "cropPicture"
        x: root.controller.imageRect.x
        y: root.controller.imageRect.y
        width: root.controller.imageRect.width
        height: root.controller.imageRect.height
        image: root.controller.image
    }

    // The shade around the box.
    readonly property rect box: root.controller.cropRect
    Rectangle { x: 0; y: 0; width: root.width; height: root.box.y; color: Theme.media.cropShade }
    Rectangle { x: 0; y: root.box.y + root.box.height; width: root.width; height: root.height - y; color: Theme.media.cropShade }
    Rectangle { x: 0; y: root.box.y; width: root.box.x; height: root.box.height; color: Theme.media.cropShade }
    Rectangle { x: root.box.x + root.box.width; y: root.box.y; width: root.width - x; height: root.box.height; color: Theme.media.cropShade }
    Rectangle {
        objectName: "cropBox"
        x: root.box.x
        y: root.box.y
        width: root.box.width
        height: root.box.height
        color: "transparent"
        border.color: Theme.media.cropLine
        border.width: 1
    }

    DragHandler {
        id: drag
        target: null
        property point last
        onActiveChanged: if (drag.active) drag.last = drag.translation
        onTranslationChanged: {
            root.controller.moveImage(drag.translation.x - drag.last.x, drag.translation.y - drag.last.y)
            drag.last = drag.translation
        }
    }
    PinchHandler {
        id: pinch
        target: null
        property real last: 1
        onActiveChanged: if (pinch.active) pinch.last = 1
        onActiveScaleChanged: {
            root.controller.zoomImage(pinch.activeScale / pinch.last, pinch.centroid.position.x, pinch.centroid.position.y)
            pinch.last = pinch.activeScale
        }
    }
    WheelHandler {
        target: null
        onWheel: (event) => root.controller.zoomImage(event.angleDelta.y > 0 ? 1.1 : 1 / 1.1, point.position.x, point.position.y)
    }

    TextLabel {
        objectName: "cropCancel"
        x: 20
        y: root.height - 60
        height: 44
        verticalAlignment: Text.AlignVCenter
        color: Theme.media.text
        font: Fonts.system(17)
        text: Tr.tr("取消")
        MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: root.controller.cancel() }
    }
    TextLabel {
        objectName: "cropDone"
        x: root.width - width - 20
        y: root.height - 60
        height: 44
        verticalAlignment: Text.AlignVCenter
        color: Theme.media.text
        font: Fonts.bold(17)
        text: Tr.tr("完成")
        MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: root.controller.confirm() }
    }
}
