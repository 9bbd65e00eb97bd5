import QtQuick
import IMClient.UI

// A row of the mute list, 57 high: the avatar (37, radius 3) 14 points in, the name (16) at the
// top with the badges under it ("群主" and "管理员" 10 points right of the avatar, "我" after
// them), or in the middle without badges; "已禁言" with the disclosure indicator at the right
// while the member is muted; a hairline from 61 points.
Rectangle {
    id: root
    property string avatar
    property string name
    property bool owner
    property bool manager
    property bool me
    property bool muted
    property bool nameCentred: true
    property int meBadgeLeft: 38
    signal clicked()

    height: 57
    color: Theme.white

    MouseArea {
        objectName: "muteRow"
        anchors.fill: parent
        onClicked: root.clicked()
    }
    Avatar {
        id: avatarView
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        size: 37
        radius: 3
        source: root.avatar
    }
    FontMetrics { id: nameMetrics; font: Fonts.system(16) }
    TextLabel {
        id: nameLabel
        objectName: "muteName"
        x: avatarView.x + avatarView.width + 10
        y: root.nameCentred ? (root.height - height) / 2 : 11
        width: mark.x - 5 - x
        height: Math.ceil(nameMetrics.height)
        text: root.name
        elide: Text.ElideRight
        color: Theme.groupManage.name
        font: Fonts.system(16)
    }

    component RowBadge: Rectangle {
        property alias text: label.text
        readonly property real textWidth: label.implicitWidth
        y: nameLabel.y + nameLabel.height + 5
        height: 14
        width: Math.max(24, textWidth + 6)
        TextLabel {
            id: label
            anchors.centerIn: parent
            color: Theme.white
            font: Fonts.system(10)
        }
    }
    RowBadge {
        id: ownerBadge
        objectName: "ownerBadge"
        visible: root.owner
        x: nameLabel.x
        radius: 2
        color: Theme.groupManage.ownerBadge
        text: Tr.tr("群主")
    }
    RowBadge {
        id: managerBadge
        objectName: "managerBadge"
        visible: root.manager
        x: nameLabel.x
        width: Math.max(40, textWidth + 6)
        radius: 3
        color: Theme.groupManage.managerBadge
        text: Tr.tr("管理员")
    }
    RowBadge {
        objectName: "meBadge"
        visible: root.me
        // After the owner badge, or after the administrator badge's place (shown or not); these are
        // meBadgeLeft's 38 and 58 points with the Chinese badges, and grow with longer ones.
        x: nameLabel.x + (root.owner ? ownerBadge.width + 4
                                     : root.meBadgeLeft === 58 ? managerBadge.width + 8 : root.meBadgeLeft - 10)
        width: Math.max(24, textWidth + 6)
        radius: 5
        color: Theme.groupManage.meBadge
        text: Tr.tr("我")
    }
    TextLabel {
        id: mark
        objectName: "mutedMark"
        visible: root.muted
        width: 70
        x: (root.muted ? chevron.x : root.width - 12) - width
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        text: Tr.tr("已禁言")
        color: Theme.groupManage.mutedMark
        font: Fonts.system(16)
    }
    Icon {
        id: chevron
        objectName: "mutedChevron"
        visible: root.muted
        x: root.width - 12 - width
        anchors.verticalCenter: parent.verticalCenter
        size: 16
        name: "row_chevron"
    }
    Rectangle {
        x: 61
        anchors.bottom: parent.bottom
        width: parent.width - 61
        height: 0.5
        color: Theme.groupManage.separator
    }
}
