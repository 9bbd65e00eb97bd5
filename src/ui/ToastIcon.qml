import QtQuick
import IMClient.UI

// The toast pictures: "toast_warn", "toast_error" and "Checkmark" from the icon set; the loading
// ring ("toast_loading", "toast_loading_still", "spinner"), drawn: a white arc with a clear gap,
// so the box shows through it.
Item {
    id: root
    required property string name
    implicitWidth: 37
    implicitHeight: 37

    readonly property bool ring: name === "toast_loading" || name === "toast_loading_still" || name === "spinner"
    // The gap, clockwise from the top: the arc leaves this part of the circle open.
    readonly property real gapDegrees: 60

    Canvas {
        id: arc
        objectName: "toastRing"
        visible: root.ring
        anchors.fill: parent
        readonly property color stroke: Theme.kit.hudText
        onStrokeChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onAvailableChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.clearRect(0, 0, width, height)
            const line = 3
            const r = Math.min(width, height) / 2 - line / 2
            ctx.lineWidth = line
            ctx.lineCap = "round"
            ctx.strokeStyle = stroke
            ctx.beginPath()
            // From the gap's end (clockwise from the top) round to its start.
            const top = -Math.PI / 2
            ctx.arc(width / 2, height / 2, r, top + root.gapDegrees * Math.PI / 180, top + 2 * Math.PI, false)
            ctx.stroke()
        }
    }
    Icon {
        objectName: "toastGlyph"
        visible: !root.ring
        anchors.centerIn: parent
        name: root.name
        size: Math.min(root.width, root.height) * 1.15
    }
}
