import QtQuick
import IMClient.UI

// The cover over a group chat's composer while the user may not speak: "全员禁言" or "你已被禁言".
Rectangle {
    id: root
    required property string text
    objectName: "groupMutedCover"
    color: Theme.white
    radius: 4
    border.width: 0.5
    border.color: Theme.groupChat.coverBorder
    clip: true
    TextLabel {
        objectName: "groupMutedCoverText"
        anchors.centerIn: parent
        text: root.text
        color: Theme.groupChat.coverText
        font: Fonts.system(14)
    }
    MouseArea { anchors.fill: parent }  // nothing reaches the composer beneath
}
