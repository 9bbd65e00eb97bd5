import QtQuick
import IMClient.UI

// The marquee view: the labels sit where the HorizonScrollText object puts them.
Item {
    id: root
    required property string text
    property alias textColor: marquee.textColor
    property alias textFont: marquee.textFont
    readonly property HorizonScrollText marquee: marquee
    // Applied once the view is complete, direction first (the mode places the labels by it).
    property int moveDirection: 0
    property int moveMode: 3
    property real speed: 0.03
    clip: true
    implicitWidth: 100
    implicitHeight: 20

    HorizonScrollText {
        id: marquee
        text: root.text
        selfWidth: root.width
        selfHeight: root.height
    }
    Component.onCompleted: {
        marquee.moveDirection = root.moveDirection
        marquee.speed = root.speed
        marquee.moveMode = root.moveMode
    }

    TextLabel {
        objectName: "marqueeLabel1"
        visible: marquee.labelCount >= 1
        x: marquee.label1X
        width: marquee.textWidth
        height: root.height
        text: marquee.text
        font: marquee.textFont
        color: marquee.textColor
        verticalAlignment: Text.AlignVCenter
    }
    TextLabel {
        objectName: "marqueeLabel2"
        visible: marquee.labelCount >= 2
        x: marquee.label2X
        width: marquee.textWidth
        height: root.height
        text: marquee.text
        font: marquee.textFont
        color: marquee.textColor
        verticalAlignment: Text.AlignVCenter
    }
}
