import QtQuick
import QtQuick.Controls
import QtMultimedia
import IMClient.UI

// The video player over the whole window: the picture, back and more buttons, the big play
// button, the bottom bar (toggle, elapsed time, slider, total time) and the "保存" menu. A tall
// window (812 points or more) moves the buttons and the bar clear of its rounded corners.
Rectangle {
    id: root
    required property var controller
    readonly property bool tall: root.height >= 812
    readonly property real buttonTop: root.tall ? 44 : 20
    color: Theme.media.stage

    VideoOutput {
        id: video
        objectName: "playerVideo"
        anchors.fill: parent
        Component.onCompleted: root.controller.attachVideoSink(video.videoSink)
    }
    MouseArea {
        objectName: "playerTapArea"
        anchors.fill: parent
        onClicked: root.controller.tapScreen()
    }

    Item {
        objectName: "playerBack"
        x: 5
        y: root.buttonTop
        width: 50
        height: 44
        Icon { anchors.centerIn: parent; name: "back_nav"; size: 22 }
        MouseArea { anchors.fill: parent; onClicked: root.controller.back() }
    }
    Item {
        objectName: "playerMore"
        x: root.width - width - 5
        y: root.buttonTop
        width: 50
        height: 44
        Icon { anchors.centerIn: parent; name: "three_point"; size: 26 }
        MouseArea { anchors.fill: parent; onClicked: root.controller.clickMore() }
    }
    Item {
        objectName: "playerPlayButton"
        visible: root.controller.playButtonVisible
        anchors.centerIn: parent
        width: 40
        height: 40
        Icon { anchors.centerIn: parent; name: "media_play"; size: 40 }
        MouseArea { anchors.fill: parent; onClicked: root.controller.clickPlayBtn() }
    }

    Rectangle {
        id: bar
        objectName: "playerBottomBar"
        visible: root.controller.bottomBarVisible
        x: 0
        y: root.height - height
        width: root.width
        height: root.tall ? 80 : 60
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.media.barTop }
            GradientStop { position: 1; color: Theme.media.barBottom }
        }
        // Taps on the bar away from its controls keep it.
        MouseArea { anchors.fill: parent }

        Item {
            id: toggle
            objectName: "playerToggle"
            x: 5
            y: 20
            width: 40
            height: 40
            Icon {
                anchors.centerIn: parent
                name: root.controller.paused ? "player_mini_pause_iphone" : "player_mini_play_iphone"
                size: 28
            }
            MouseArea { anchors.fill: parent; onClicked: root.controller.btnCheckSelect() }
        }
        TextLabel {
            id: elapsed
            objectName: "playerElapsed"
            x: toggle.x + toggle.width
            y: toggle.y
            width: 40
            height: 40
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            color: Theme.media.text
            font: Fonts.system(12)
            text: root.controller.playTime
        }
        TextLabel {
            id: total
            objectName: "playerTotal"
            x: bar.width - width - 5
            y: toggle.y
            width: 40
            height: 40
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            color: Theme.media.text
            font: Fonts.system(12)
            text: root.controller.totalTime
        }
        Slider {
            id: slider
            objectName: "playerSlider"
            x: elapsed.x + elapsed.width + 4
            width: total.x - 3 - x
            height: 30
            y: elapsed.y + (elapsed.height - height) / 2
            from: 0
            to: 1
            value: root.controller.progress
            live: true
            onPressedChanged: {
                if (slider.pressed) root.controller.sliderTouchBegin()
                else root.controller.sliderTouchEnd(slider.value)
            }
            onMoved: root.controller.sliderValueChanged(slider.value)
            background: Item {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - 1
                width: slider.availableWidth
                height: 2
                Rectangle { anchors.fill: parent; color: Theme.media.trackRest }
                Rectangle { width: slider.visualPosition * parent.width; height: parent.height; color: Theme.media.trackDone }
            }
            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: 14
                height: 14
                radius: 7
                color: Theme.media.thumb
            }
        }
    }

    ActionSheet {
        objectName: "playerMenu"
        anchors.fill: parent
        open: root.controller.menuVisible
        actions: [{ title: root.controller.menuEntries[0], destructive: true }]
        onChosen: (index) => root.controller.menuChosen(index)
        onCancelled: root.controller.menuChosen(-1)
    }
}
