import QtQuick
import IMClient.UI

// A taller row with a title and a picture at the right (a group's or the user's avatar).
// AvatarRow { title: Tr.tr("群头像"); avatar: controller.avatar; chevron: controller.canEdit; onTapped: ... }
DisclosureRow {
    id: row
    property string avatar
    property real avatarSize: 60
    implicitHeight: 80
    chevron: false
    titleColor: Theme.kit.rowTitle
    titleFont: Fonts.system(15)
    accessory: Component {
        Avatar {
            objectName: "rowAvatar"
            size: row.avatarSize
            source: row.avatar
        }
    }
}
