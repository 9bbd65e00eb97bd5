import QtQuick
import QtQuick.Controls
import IMClient.UI
import IMClient.Chat

// The view of a voice item: the bubble, the speaker (animated while the voice plays) and the
// duration; on incoming voices a bar shows the download. Its parts are laid out on the voice
// width W (the cell gives the view the item's display size).
Item {
    id: root
    property QtObject mediaItem

    readonly property bool outgoing: mediaItem ? mediaItem.appliesMediaViewMaskAsOutgoing : true
    readonly property real voiceWidth: mediaItem ? mediaItem.voiceWidth : 60
    readonly property bool partsShown: mediaItem ? !mediaItem.viewReleased : false
    readonly property bool barShown: !outgoing && partsShown && !!mediaItem && mediaItem.progressVisible
                                     && voiceWidth - 88 > 0

    implicitWidth: mediaItem ? mediaItem.mediaViewDisplaySize.width : 0
    implicitHeight: 40
    clip: true

    BorderImage {
        objectName: "voiceBubble"
        x: 0
        y: 0
        width: root.mediaItem ? root.mediaItem.mediaViewDisplaySize.width : 0
        height: 40
        source: root.mediaItem ? root.mediaItem.bubbleSource : ""
        border.top: root.mediaItem ? root.mediaItem.bubbleCaps.top : 0
        border.left: root.mediaItem ? root.mediaItem.bubbleCaps.left : 0
        border.bottom: root.mediaItem ? root.mediaItem.bubbleCaps.bottom : 0
        border.right: root.mediaItem ? root.mediaItem.bubbleCaps.right : 0
        horizontalTileMode: BorderImage.Stretch
        verticalTileMode: BorderImage.Stretch
    }

    // The speaker: a dot and up to three arcs; the still picture shows all three, the animation
    // steps through one, two and three in 0.75 s.
    Canvas {
        id: playImage
        objectName: "playImage"
        visible: root.partsShown
        x: root.outgoing ? root.voiceWidth - 36 : 8
        y: 6
        width: 28
        height: 28
        property int frame: 0
        readonly property string imageName: !root.mediaItem ? ""
                                            : frame === 0 ? root.mediaItem.stillImage
                                            : root.mediaItem.animationImages[frame - 1]
        onFrameChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.save()
            // Drawn facing right (outgoing); mirrored for incoming voices.
            if (!root.outgoing) {
                ctx.translate(width, 0)
                ctx.scale(-1, 1)
            }
            const colour = root.outgoing ? Theme.white : Theme.text
            ctx.strokeStyle = colour
            ctx.fillStyle = colour
            ctx.lineWidth = 2.2
            ctx.lineCap = "round"
            const cx = 9, cy = 14
            const arcs = frame === 0 ? 3 : frame
            ctx.beginPath()
            ctx.moveTo(cx, cy)
            ctx.arc(cx, cy, 3, -Math.PI / 4, Math.PI / 4, false)
            ctx.closePath()
            ctx.fill()
            for (let i = 1; i < arcs; ++i) {
                ctx.beginPath()
                ctx.arc(cx, cy, 3 + i * 5, -Math.PI / 4, Math.PI / 4, false)
                ctx.stroke()
            }
            ctx.restore()
        }
        Timer {
            objectName: "voiceAnimation"
            running: root.mediaItem ? root.mediaItem.animating && root.partsShown : false
            repeat: true
            interval: 250
            onTriggered: playImage.frame = playImage.frame % 3 + 1
            onRunningChanged: if (!running) playImage.frame = 0
        }
    }

    TextLabel {
        objectName: "progressLabel"
        visible: root.partsShown
        x: root.outgoing ? 10 : root.voiceWidth - 40
        y: 11
        width: 30
        height: 18
        text: root.mediaItem ? root.mediaItem.durationText : ""
        font: Fonts.system(13)
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 8
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: root.outgoing ? Text.AlignLeft : Text.AlignRight
        color: root.outgoing ? Theme.voiceBubble.durationOwn : Theme.voiceBubble.durationOther
    }

    // The bar is made only while it shows (a control costs more to make than the rest of the view).
    Loader {
        id: progressView
        objectName: "progressView"
        visible: root.barShown
        active: root.barShown
        x: 42
        width: Math.max(0, root.voiceWidth - 88)
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: ProgressBar {
            from: 0
            to: 1
            value: root.mediaItem ? root.mediaItem.progress : 0
            palette.highlight: Theme.voiceBubble.progress
        }
    }

    Component.onCompleted: if (mediaItem) mediaItem.viewBuilt()
}
