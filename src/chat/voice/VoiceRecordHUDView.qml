import QtQuick
import IMClient.UI
import IMClient.Chat

// The recording overlay over the chat screen: a dark 140 × 140 square in the middle with the
// microphone and the level, or the cancel picture, and the hint below. It fades out while the
// overlay is stopped or cancelled.
Item {
    id: root
    required property VoiceRecordHUD controller
    visible: controller.shown

    Rectangle {
        id: hud
        objectName: "voiceHud"
        width: 140
        height: 140
        anchors.centerIn: parent
        color: Theme.voice.hud
        radius: 10
        clip: true
        opacity: root.controller.fading ? 0 : 1
        Behavior on opacity {
            enabled: UiSettings.animations
            NumberAnimation { duration: 1000 }
        }

        Icon {
            objectName: "voiceMicrophone"
            visible: root.controller.recordingState
            x: hud.width / 5
            y: hud.height / 5
            width: 50
            height: 66
            size: 60
            name: "recordVoice"
        }
        VoiceLevelBars {
            objectName: "voiceLevel"
            visible: root.controller.recordingState
            x: hud.width * 6 / 10
            y: hud.height / 5 + 66 - 61
            width: 18
            height: 61
            count: 8
            lit: root.controller.levelDigit
        }
        Icon {
            objectName: "voiceCancel"
            visible: !root.controller.recordingState
            x: (hud.width - 100) / 2
            y: (hud.height - 100) / 2 - 10
            width: 100
            height: 100
            size: 72
            name: "RecordCancel"
        }
        TextLabel {
            objectName: "voiceRemind"
            x: 9
            y: hud.height - 36
            width: hud.width - 18
            height: 21
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Theme.voice.hudText
            font: Fonts.system(13)
            elide: Text.ElideRight
            text: root.controller.remindText
        }
    }
}
