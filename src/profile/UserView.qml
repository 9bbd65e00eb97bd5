import QtQuick
import IMClient.UI

// The profile centre: the avatar in the header, then the account id, nickname, QR-code card, sex,
// signature and, when the user has one, the invitation code.
Rectangle {
    id: root
    required property UserViewController controller
    color: Theme.settings.background

    Flickable {
        anchors.fill: parent
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: column
            width: root.width
            topPadding: 10
            AvatarRow {
                objectName: "avatarRow"
                width: parent.width
                title: Tr.tr("头像")
                avatar: root.controller.avatar
                separator: false
                onTapped: root.controller.clickAvatar()
            }
            Item { width: 1; height: 10 }
            ValueRow {
                objectName: "userRow0"
                width: parent.width
                title: Tr.tr("ID号")
                value: root.controller.chatid
                chevron: false
            }
            ValueRow {
                objectName: "userRow1"
                width: parent.width
                title: Tr.tr("昵称")
                value: root.controller.nickname
                onTapped: root.controller.didSelectRow(1)
            }
            QrRow {
                objectName: "userRow2"
                width: parent.width
                title: Tr.tr("二维码名片")
                qrImage: "mine_qrcode"
                onTapped: root.controller.didSelectRow(2)
            }
            ValueRow {
                objectName: "userRow3"
                width: parent.width
                title: Tr.tr("性别")
                value: root.controller.sexText
                onTapped: root.controller.didSelectRow(3)
            }
            ValueRow {
                objectName: "userRow4"
                width: parent.width
                title: Tr.tr("个性签名")
                value: root.controller.signature
                separator: root.controller.hasInviteRow
                onTapped: root.controller.didSelectRow(4)
            }
            ValueRow {
                objectName: "userRow5"
                visible: root.controller.hasInviteRow
                width: parent.width
                title: Tr.tr("邀请码（点击复制）")
                value: root.controller.inviteCode
                chevron: false
                separator: false
                onTapped: root.controller.didSelectRow(5)
            }
        }
    }
}
