import QtQuick
import IMClient.UI
import IMClient.Shell

// The corner target of the drag-to-float swipe: a grey quarter disc with the float mark and its
// label. Placed in window coordinates by its WebFloatView object; moves and grows in short animations.
Item {
    id: root
    required property WebFloatGeometry view

    objectName: "webFloatView"
    x: root.view ? root.view.frame.x : 0
    y: root.view ? root.view.frame.y : 0
    width: root.view ? root.view.frame.width : 0
    height: root.view ? root.view.frame.height : 0
    scale: root.view ? root.view.scale : 1
    clip: true

    Behavior on x { enabled: UiSettings.animations; NumberAnimation { duration: 100 } }
    Behavior on y { enabled: UiSettings.animations; NumberAnimation { duration: 100 } }
    Behavior on scale { enabled: UiSettings.animations; NumberAnimation { duration: 100 } }

    Canvas {
        objectName: "webFloatShape"
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            const s = width
            ctx.reset()
            ctx.fillStyle = Theme.web.floatTarget
            ctx.beginPath()
            ctx.moveTo(s, s)
            ctx.arc(s, s, s, Math.PI, 1.5 * Math.PI, false)
            ctx.closePath()
            ctx.fill()
        }
    }
    Icon {
        objectName: "webFloatImage"
        x: root.view ? root.view.imageFrame.x : 0
        y: root.view ? root.view.imageFrame.y : 0
        size: 26
        name: "float_target"
    }
    TextLabel {
        objectName: "webFloatLabel"
        x: root.view ? root.view.labelFrame.x : 0
        y: root.view ? root.view.labelFrame.y : 0
        width: root.view ? root.view.labelFrame.width : 0
        height: 30
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: Theme.white
        font: Fonts.system(12)
        text: Tr.tr("悬浮")
    }
}
