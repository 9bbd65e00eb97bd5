import QtQuick
import IMClient.UI

// One conversation of the messages tab: avatar, title, time, last-message line, mute icon and
// unread badge. Filled from the conversation list model's roles.
Rectangle {
    id: row
    property string title
    property string messagePrefix
    property string messageText
    property string timeText
    property bool badgeVisible
    property string badgeText
    property string badgeColor: "#F74C31"
    property bool muted
    property bool pinned
    property string avatar  // the avatar provider's address; the placeholder when empty
    // The stranger flag in front of the title; hidden it takes no space.
    property bool strangerFlagVisible: false
    height: 68
    color: pinned ? "#F7F7F7" : "#FFFFFF"

    AvatarImage {
        id: avatar
        objectName: "rowAvatar"
        x: 15
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        source: row.avatar
    }
    Rectangle {
        id: strangerFlag
        objectName: "rowStrangerFlag"
        x: avatar.x + avatar.width + 20
        y: 15
        width: row.strangerFlagVisible ? 16 : 0
        height: 16
        visible: width > 0
        color: "#FEA356"
        TextLabel {
            anchors.centerIn: parent
            color: "#F5F7FA"
            font: Fonts.system(11)
            text: Tr.tr("陌")
        }
    }
    TextLabel {
        objectName: "rowTitle"
        x: strangerFlag.x + strangerFlag.width + (row.strangerFlagVisible ? 3 : 0)
        y: 15
        width: row.width - x - 60
        height: 20
        elide: Text.ElideRight
        color: "#001227"
        font: Fonts.system(16)
        text: row.title
    }
    TextLabel {
        objectName: "rowTime"
        anchors.right: parent.right
        anchors.rightMargin: 15
        y: 15
        color: "#CCCCCC"
        font: Fonts.system(11)
        text: row.timeText
    }
    Row {
        objectName: "rowMessageLine"
        x: strangerFlag.x
        y: 39
        width: row.width - x - 60
        height: 15
        spacing: row.messagePrefix.length > 0 ? 4 : 0
        TextLabel {
            objectName: "rowMessagePrefix"
            color: "#FF3B30"
            font: Fonts.system(12)
            text: row.messagePrefix
        }
        TextLabel {
            objectName: "rowMessage"
            width: parent.width - x
            elide: Text.ElideRight
            color: "#A8A8A8"
            font: Fonts.system(12)
            text: row.messageText
        }
    }
    Rectangle {
        objectName: "rowMuteIcon"
        visible: row.muted
        anchors.right: parent.right
        anchors.rightMargin: 15
        y: 41
        width: 11
        height: 11
        radius: 5.5
        color: "#CCCCCC"
    }
    Rectangle {
        objectName: "rowBadge"
        visible: row.badgeVisible
        x: 70 - width
        y: 3
        height: 14
        width: Math.max(14, badgeLabel.implicitWidth + 8)
        radius: 7
        color: row.badgeColor
        TextLabel {
            id: badgeLabel
            anchors.centerIn: parent
            color: "#FFFFFF"
            font: Fonts.system(10)
            text: row.badgeText
        }
    }
}
