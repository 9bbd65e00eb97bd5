import QtQuick
import IMClient.UI

// The full-screen recorder's level meter: one of eight pictures ("record_animate2_01" to
// "record_animate2_14"), picked in C++ from the level (meterPictureIndex), drawn as bars.
Item {
    id: root
    objectName: "voiceMeter"
    property int pictureIndex: 1
    implicitWidth: 38
    implicitHeight: 49

    VoiceLevelBars {
        anchors.fill: parent
        count: 8
        lit: root.pictureIndex
        onColor: Theme.voice.meterOn
        offColor: Theme.voice.meterOff
    }
}
