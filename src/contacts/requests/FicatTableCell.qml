import QtQuick
import IMClient.UI

// A friend-request row, 62 high: the requester's avatar (50 x 50, corner 6; the request picture
// until it has one), the name, the request text under it, the time and the arrow at the right.
Rectangle {
    id: root
    property string title
    property string content
    property string date
    property string avatar
    property bool pressed: false
    signal tapped()

    implicitWidth: 375
    implicitHeight: 62
    color: pressed || area.pressed ? Theme.contacts.requestSelected : Theme.white

    AvatarImage {
        id: icon
        objectName: "requestAvatar"
        x: 15
        anchors.verticalCenter: parent.verticalCenter
        width: 50
        height: 50
        radius: 6
        source: root.avatar
        Rectangle {
            anchors.fill: parent
            visible: root.avatar.length === 0
            radius: 6
            color: Theme.messages.entryPicture
            Icon {
                anchors.centerIn: parent
                name: "main_alarms_sns_addfriendrequest_message_icon"
                size: 30
            }
        }
    }
    Icon {
        id: arrow
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        name: "common_list_view_right_arrow"
        size: 15
    }
    TextLabel {
        id: titleLabel
        objectName: "requestTitle"
        x: icon.x + icon.width + 13
        y: icon.y
        width: dateLabel.x - x
        height: icon.height * 0.6
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: root.title
        color: Theme.contacts.requestTitle
        font: Fonts.system(16)
    }
    TextLabel {
        id: dateLabel
        objectName: "requestDate"
        x: arrow.x - 30 - width
        width: 45
        height: titleLabel.height - 5
        y: titleLabel.y + (titleLabel.height - height) / 2 - 5
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideLeft
        text: root.date
        color: Theme.contacts.requestDate
        font: Fonts.system(11)
    }
    TextLabel {
        objectName: "requestContent"
        x: titleLabel.x
        y: titleLabel.y + titleLabel.height
        width: dateLabel.x + dateLabel.width - x
        height: icon.y + icon.height - y
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: root.content
        color: Theme.contacts.requestText
        font: Fonts.system(12)
    }
    Rectangle {
        x: 76
        anchors.bottom: parent.bottom
        width: parent.width - x
        height: Theme.separatorWidth
        color: Theme.contacts.separator
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
