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
    // A colour name of Theme.messages.
    property string badgeColor: "badge"
    property bool muted
    property bool pinned
    property string avatar  // the avatar provider's address; the entry's picture when empty
    // The picture of an entry without an avatar address (friend requests, notices): an image name.
    property string avatarImage
    // The stranger flag in front of the title; hidden it takes no space.
    property bool strangerFlagVisible: false
    height: 68
    color: pinned ? Theme.messages.pinnedRow : Theme.white

    Avatar {
        id: avatar
        objectName: "rowAvatar"
        x: 15
        anchors.verticalCenter: parent.verticalCenter
        size: Theme.avatarSide
        visible: row.avatar !== ""
        source: row.avatar
    }
    Rectangle {
        objectName: "rowEntryPicture"
        anchors.fill: avatar
        visible: row.avatar === ""
        radius: Theme.avatarRadius
        color: Theme.messages.entryPicture
        Icon {
            anchors.centerIn: parent
            size: 28
            name: row.avatarImage
        }
    }
    Rectangle {
        id: strangerFlag
        objectName: "rowStrangerFlag"
        x: avatar.x + avatar.width + 20
        y: 15
        width: row.strangerFlagVisible ? 16 : 0
        height: 16
        visible: width > 0
        color: Theme.messages.mention
        TextLabel {
            anchors.centerIn: parent
            color: Theme.background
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
        color: Theme.textStrong
        font: Fonts.system(16)
        text: row.title
    }
    TextLabel {
        objectName: "rowTime"
        anchors.right: parent.right
        anchors.rightMargin: 15
        y: 15
        color: Theme.messages.time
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
            color: Theme.danger
            font: Fonts.system(12)
            text: row.messagePrefix
        }
        TextLabel {
            objectName: "rowMessage"
            width: parent.width - x
            elide: Text.ElideRight
            color: Theme.messages.preview
            font: Fonts.system(12)
            text: row.messageText
        }
    }
    Icon {
        objectName: "rowMuteIcon"
        visible: row.muted
        anchors.right: parent.right
        anchors.rightMargin: 15
        y: 38
        size: 15
        name: "row_mute"
    }
    Badge {
        objectName: "rowBadge"
        visible: row.badgeVisible
        x: avatar.x + avatar.width - width / 2 - 2
        y: 4
        value: row.badgeText
        muted: row.muted
        badgeBackgroundColor: Theme.messages[row.badgeColor] !== undefined ? Theme.messages[row.badgeColor] : Theme.badge
    }
}
