import QtQuick
import IMClient.UI
import IMClient.Media

// The position panel of the location pickers, in place of a map: a ground grid that moves with
// the position while following, the position mark (an arrow along the course in heading mode, a
// dot otherwise) with its accuracy ring, and the coordinates, accuracy and course; "定位中…"
// before the first fix.
Rectangle {
    id: root
    required property MyLocationViewController controller
    color: Theme.location.ground
    clip: true

    readonly property real spacing: 40
    readonly property real metresPerPoint: 0.6

    Canvas {
        id: grid
        objectName: "positionGrid"
        anchors.fill: parent
        property real shiftX: root.controller.gridShiftX
        property real shiftY: root.controller.gridShiftY
        onShiftXChanged: requestPaint()
        onShiftYChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = Theme.location.grid
            ctx.lineWidth = 1
            const s = root.spacing
            const x0 = ((width / 2 + shiftX) % s + s) % s
            const y0 = ((height / 2 + shiftY) % s + s) % s
            ctx.beginPath()
            for (let x = x0; x < width; x += s) { ctx.moveTo(x, 0); ctx.lineTo(x, height) }
            for (let y = y0; y < height; y += s) { ctx.moveTo(0, y); ctx.lineTo(width, y) }
            ctx.stroke()
        }
    }

    Item {
        id: mark
        objectName: "positionMark"
        visible: root.controller.hasFix
        x: root.width / 2 + root.controller.markX
        y: root.height / 2 + root.controller.markY

        Rectangle {
            objectName: "accuracyRing"
            // The accuracy at the panel's scale, kept between a mark's size and a third of the panel.
            readonly property real diameter: root.controller.accuracy > 0
                ? Math.max(36, Math.min(root.height / 3, 2 * root.controller.accuracy / root.metresPerPoint)) : 0
            visible: diameter > 0
            width: diameter
            height: diameter
            radius: diameter / 2
            x: -diameter / 2
            y: -diameter / 2
            color: Theme.location.accuracy
        }
        Rectangle {
            visible: !root.controller.heading || root.controller.course < 0
            width: 18
            height: 18
            radius: 9
            x: -9
            y: -9
            color: Theme.location.mark
            border.color: Theme.location.markRing
            border.width: 3
        }
        Icon {
            objectName: "headingArrow"
            visible: root.controller.heading && root.controller.course >= 0
            x: -16
            y: -16
            size: 32
            name: "location_heading"
            rotation: root.controller.course
        }
    }

    Rectangle {
        objectName: "positionReadout"
        anchors { left: parent.left; bottom: parent.bottom; margins: 12 }
        width: readout.implicitWidth + 20
        height: readout.implicitHeight + 12
        radius: 6
        color: Theme.location.readout
        Column {
            id: readout
            x: 10
            y: 6
            spacing: 2
            TextLabel {
                objectName: "coordinateText"
                color: root.controller.hasFix ? Theme.location.readoutText : Theme.location.waiting
                font: Fonts.system(13)
                text: root.controller.coordinateText
            }
            TextLabel {
                visible: text.length > 0
                color: Theme.location.readoutText
                font: Fonts.system(12)
                text: [root.controller.accuracyText, root.controller.courseText].filter(t => t.length > 0).join("   ")
            }
        }
    }
}
