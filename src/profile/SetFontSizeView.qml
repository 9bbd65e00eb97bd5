import QtQuick
import IMClient.UI

// The font size: the two texts in the preview size, and the slider panel at the bottom with its
// ruler of six marks, the small and large "A" and "标准" over the standard level.
Rectangle {
    id: root
    required property var controller
    color: Theme.white

    TextLabel {
        id: titleLabel
        objectName: "fontTitle"
        x: 30
        y: 20
        width: root.width - 60
        wrapMode: Text.Wrap
        text: Tr.tr("拖动下面的滑块，可设置字体大小")
        color: Theme.text
        font: Fonts.system(root.controller.previewSize)
    }
    TextLabel {
        objectName: "fontInfo"
        x: 30
        y: titleLabel.y + titleLabel.height + 10
        width: root.width - 60
        wrapMode: Text.Wrap
        text: Tr.tr("设置后，可改变聊天、菜单和朋友圈的字体大小。如果使用过程中存在问题或意见，可反馈给团队")
        color: Theme.text
        font: Fonts.system(root.controller.previewSize)
    }

    Rectangle {
        id: panel
        objectName: "fontPanel"
        x: 0
        width: root.width
        height: 130
        y: root.height - height
        color: Theme.white
        Rectangle { width: parent.width; height: 1; color: Theme.separator }

        // The slider's geometry: the ruler is 30 points narrower than the slider.
        readonly property real sliderWidth: root.width - 70
        readonly property real sliderX: 35
        readonly property real rulerX: sliderX + 15
        readonly property real rulerWidth: sliderWidth - 30
        readonly property real centreY: height - 50

        TextLabel {
            x: panel.rulerX - 3 - 8
            y: 30
            width: 30
            height: 20
            text: "A"
            color: Theme.text
            font: Fonts.system(13)
        }
        TextLabel {
            objectName: "standardMark"
            x: panel.rulerX + panel.rulerWidth / 5 - 35
            y: 30
            width: 70
            height: 20
            horizontalAlignment: Text.AlignHCenter
            text: Tr.tr("标准")
            color: Theme.textSecondary
            font: Fonts.system(15.5)
        }
        TextLabel {
            x: panel.rulerX + panel.rulerWidth - 7 - 4
            y: 24
            width: 30
            height: 26
            text: "A"
            color: Theme.text
            font: Fonts.system(24)
        }
        // The ruler: a line with six marks.
        Rectangle {
            x: panel.rulerX
            y: panel.centreY - 0.5
            width: panel.rulerWidth
            height: 1
            color: Theme.settings.rulerLine
        }
        Repeater {
            model: 6
            Rectangle {
                required property int index
                x: panel.rulerX + index * panel.rulerWidth / 5 - 0.5
                y: panel.centreY - 4
                width: 1
                height: 8
                color: Theme.settings.rulerLine
            }
        }
        // The thumb at the chosen level.
        Rectangle {
            objectName: "fontThumb"
            width: 26
            height: 26
            radius: 13
            x: panel.rulerX + (root.controller.sliderValue - 1) * panel.rulerWidth / 5 - width / 2
            y: panel.centreY - height / 2
            color: Theme.white
            border.color: Theme.settings.knobBorder
            border.width: 1
        }
        MouseArea {
            objectName: "fontSlider"
            x: panel.sliderX
            y: panel.centreY - 15
            width: panel.sliderWidth
            height: 30
            property bool dragged: false
            onPressed: {
                dragged = false
                root.controller.sliderTouchDown()
            }
            onPositionChanged: (mouse) => {
                dragged = true
                root.controller.valueChanged(Math.max(1, Math.min(6, (mouse.x - 15) / (width - 30) * 5 + 1)))
            }
            onReleased: root.controller.sliderTouchUp()
            onClicked: (mouse) => {
                if (!dragged) root.controller.tapAction(mouse.x, width)
            }
        }
    }
}
