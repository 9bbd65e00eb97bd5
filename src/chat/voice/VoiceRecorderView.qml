import QtQuick
import IMClient.UI
import IMClient.Chat

// The full-screen voice recorder: a dim backdrop with, near the bottom, the turning ring around
// the send button, the elapsed time, the cancel button, the level meter and the send hint; with
// the microphone refused only the notice shows.
Rectangle {
    id: root
    required property VoiceRecorderViewController controller
    color: Theme.voice.backdrop

    Item {
        id: content
        objectName: "recorderContent"
        visible: root.controller.microphoneGranted
        width: 200
        height: 200
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 70

        // The ring: a light arc that turns once every three seconds while recording.
        Item {
            id: ring
            x: 40
            y: 0
            width: 120
            height: 120
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: 4
                border.color: Theme.voice.ringTrack
            }
            Canvas {
                id: arc
                anchors.fill: parent
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.lineWidth = 4
                    ctx.lineCap = "round"
                    ctx.strokeStyle = Theme.voice.ring
                    ctx.beginPath()
                    ctx.arc(width / 2, height / 2, width / 2 - 2, -Math.PI / 2, Math.PI / 3)
                    ctx.stroke()
                }
                RotationAnimation on rotation {
                    running: root.controller.recording && UiSettings.animations
                    from: 0
                    to: 360
                    duration: 3000
                    loops: Animation.Infinite
                }
            }
        }

        Rectangle {
            id: sendButton
            objectName: "sendButton"
            x: 47.5
            y: 7.5
            width: 105
            height: 105
            radius: width / 2
            color: sendArea.pressed ? Theme.voice.sendButtonPressed : Theme.voice.sendButton
            MouseArea {
                id: sendArea
                anchors.fill: parent
                onClicked: root.controller.send()
            }
        }

        VoiceMeterView {
            objectName: "recorderMeter"
            x: 81
            y: sendButton.y + 15
            width: 38
            height: 49
            pictureIndex: root.controller.meterIndex
        }

        TextLabel {
            objectName: "sendHint"
            x: 50
            y: sendButton.y + 15 + 49 + 5
            width: 100
            height: 16
            horizontalAlignment: Text.AlignHCenter
            color: Theme.voice.text
            font: Fonts.system(11)
            text: root.controller.sendButtonText
        }

        TextLabel {
            id: timeLabel
            objectName: "elapsedTime"
            x: 60
            y: ring.height + 20
            width: 80
            height: 20
            horizontalAlignment: Text.AlignHCenter
            color: Theme.voice.text
            font: Fonts.system(14)
            style: Text.Raised
            styleColor: Theme.voice.timeShadow
            text: root.controller.elapsedText
        }

        Rectangle {
            objectName: "cancelButton"
            x: 40
            y: timeLabel.y + timeLabel.height + 5
            width: 120
            height: 35
            radius: 5
            color: cancelArea.pressed ? Theme.voice.cancelButtonPressed : Theme.voice.cancelButton
            TextLabel {
                anchors.centerIn: parent
                color: Theme.voice.cancelText
                font: Fonts.system(14)
                text: root.controller.cancelButtonText
            }
            MouseArea {
                id: cancelArea
                anchors.fill: parent
                onClicked: root.controller.cancel()
            }
        }
    }

    Rectangle {
        objectName: "microphoneNotice"
        visible: !root.controller.microphoneGranted
        anchors.centerIn: parent
        width: root.width - 20
        height: noticeColumn.height + 40
        radius: 10
        color: Theme.voice.notice
        Column {
            id: noticeColumn
            anchors.centerIn: parent
            width: parent.width - 40
            spacing: 12
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "microphone_access"
                size: 56
            }
            TextLabel {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                color: Theme.voice.noticeText
                font: Fonts.bold(17)
                text: Tr.tr("无法录音!")
            }
            TextLabel {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.voice.noticeText
                font: Fonts.system(14)
                text: Tr.tr("请在系统设置中允许使用麦克风，然后回到这里。")
            }
            TextButton {
                objectName: "noticeButton"
                anchors.horizontalCenter: parent.horizontalCenter
                title: Tr.tr("重新检查")
                onClicked: root.controller.checkMicrophone()
            }
        }
    }
}
