import QtQuick
import IMClient.UI
import IMClient.Shell

// Draws a WebViewProgressLayer: a green line two points thick along the top edge, filled to the
// layer's stroke end.
Item {
    id: root
    required property WebViewProgressLayer progressLayer
    width: parent ? parent.width : 0
    height: 4
    visible: root.progressLayer !== null && !root.progressLayer.hidden

    Rectangle {
        objectName: "webProgressLine"
        y: 2 - height / 2
        width: root.progressLayer ? root.width * Math.min(1, Math.max(0, root.progressLayer.strokeEnd)) : 0
        height: root.progressLayer ? root.progressLayer.lineWidth : 0
        color: Theme.web.progress
    }
}
