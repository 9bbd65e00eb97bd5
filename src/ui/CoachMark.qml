import QtQuick
import IMClient.UI

// A first-launch hint over the area it fills (put it over the screen): a dark scrim, a ring round
// `target` and the caption. The caption sits above the target and above every item of `avoid` it
// would otherwise cover (the buttons between it and the target), so it never lies over them;
// below them all when there is no room above. A tap anywhere reports `dismissed`.
//   CoachMark { anchors.fill: parent; target: changeServerBtn; avoid: [registerButton]
//               text: Tr.tr("网络不稳定，请点击“切换线路”"); onDismissed: controller.dismissGuide() }
Rectangle {
    id: root
    required property Item target
    required property string text
    property var avoid: []
    readonly property real gap: 12
    readonly property Item caption: caption
    signal dismissed()

    color: Theme.scrimDark

    function rectOf(item) {
        // Read the geometry so the binding follows it.
        const dependsOn = [item.x, item.y, item.width, item.height, root.width, root.height]
        return dependsOn.length ? root.mapFromItem(item, 0, 0, item.width, item.height) : Qt.rect(0, 0, 0, 0)
    }
    readonly property rect targetRect: target ? rectOf(target) : Qt.rect(0, 0, 0, 0)
    // The top and bottom of the target and of the items to keep clear that share its column.
    readonly property var span: {
        let top = targetRect.y
        let bottom = targetRect.y + targetRect.height
        for (let i = 0; i < avoid.length; ++i) {
            if (!avoid[i] || !avoid[i].visible) continue
            const r = rectOf(avoid[i])
            const overlapsColumn = r.x < caption.x + caption.width && r.x + r.width > caption.x
            if (!overlapsColumn) continue
            top = Math.min(top, r.y)
            bottom = Math.max(bottom, r.y + r.height)
        }
        return [top, bottom]
    }

    Rectangle {
        objectName: "coachMarkRing"
        x: root.targetRect.x - 4
        y: root.targetRect.y - 4
        width: root.targetRect.width + 8
        height: root.targetRect.height + 8
        radius: Math.min(25, height / 2)
        color: "transparent"
        border.color: Theme.kit.guideText
        border.width: 2
    }
    TextLabel {
        id: caption
        objectName: "coachMarkText"
        x: Theme.margin
        width: root.width - 2 * Theme.margin
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        y: root.span[0] - root.gap - height >= 0 ? root.span[0] - root.gap - height : root.span[1] + root.gap
        text: root.text
        color: Theme.kit.guideText
        font: Fonts.system(15)
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.dismissed()
    }
}
