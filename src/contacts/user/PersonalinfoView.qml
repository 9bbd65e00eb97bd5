import QtQuick
import IMClient.UI

// "个人信息": the card, the detail rows with the reminder switch, the moments row, the blacklist
// switch and the footer buttons, as the controller decides them.
Rectangle {
    id: root
    required property var controller
    color: Theme.userInfo.background

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 20
        clip: true

        Column {
            id: column
            width: root.width

            // ---- the card ----
            Rectangle {
                objectName: "infoCard"
                width: parent.width
                height: 117
                color: Theme.userInfo.card

                Avatar {
                    objectName: "infoAvatar"
                    x: 22
                    y: 27
                    size: 58
                    radius: 7
                    source: root.controller.avatar
                }
                TextLabel {
                    id: nameLabel
                    objectName: "infoNickname"
                    x: 22 + 58 + 17
                    y: 26
                    width: Math.min(implicitWidth, root.width - 120 - 40)
                    elide: Text.ElideRight
                    text: root.controller.nickname
                    color: Theme.userInfo.name
                    font: Fonts.bold(19)
                }
                Icon {
                    objectName: "infoSex"
                    name: root.controller.male ? "male_icon" : "female_icon"
                    size: 15
                    x: nameLabel.x + nameLabel.width + 8
                    anchors.verticalCenter: nameLabel.verticalCenter
                }
                Icon {
                    objectName: "infoCert"
                    visible: root.controller.certified
                    name: "myqrcode_dui"
                    size: 15
                    x: nameLabel.x + nameLabel.width + 8 + 15 + 2
                    anchors.verticalCenter: nameLabel.verticalCenter
                }
                Rectangle {
                    id: badge
                    objectName: "infoOnline"
                    x: nameLabel.x
                    y: nameLabel.y + nameLabel.height + 3
                    width: badgeText.implicitWidth + 8
                    height: badgeText.implicitHeight + 2
                    radius: 2
                    color: Theme.userInfo.card
                    border.width: 0.5
                    border.color: root.controller.online ? Theme.userInfo.online : Theme.userInfo.offline
                    TextLabel {
                        id: badgeText
                        anchors.centerIn: parent
                        text: root.controller.online ? Tr.tr("在线") : Tr.tr("离线")
                        color: root.controller.online ? Theme.userInfo.online : Theme.userInfo.offline
                        font: Fonts.system(10)
                    }
                }
                TextLabel {
                    objectName: "infoSignature"
                    x: nameLabel.x
                    y: badge.y + badge.height + 12
                    width: root.width - x - 5
                    elide: Text.ElideRight
                    text: root.controller.signature
                    color: Theme.userInfo.detail
                    font: Fonts.named("Helvetica", 14)
                }
                Rectangle {
                    x: 14
                    width: parent.width - 14
                    height: 0.5
                    anchors.bottom: parent.bottom
                    color: Theme.userInfo.line
                }
            }

            // ---- section 0: the details ----
            InfoTitileRow {
                objectName: "remarkRow"
                width: parent.width
                title: Tr.tr("备注")
                detail: root.controller.remarkDetail
                chevron: true
                onTapped: root.controller.selectRemark()
            }
            InfoTitileRow {
                objectName: "chatidRow"
                width: parent.width
                title: Tr.tr("ID号")
                detail: root.controller.chatid
            }
            InfoTitileRow {
                objectName: "registerRow"
                width: parent.width
                title: Tr.tr("注册时间")
                detail: root.controller.registerTime
            }
            InfoTitileRow {
                objectName: "loginRow"
                width: parent.width
                title: Tr.tr("最近登录")
                detail: root.controller.latestLoginTime
            }
            InfoTitileRow {
                objectName: "reminderRow"
                visible: root.controller.detailRowCount > 4
                width: parent.width
                title: Tr.tr("新消息提醒")
                detailShown: false
                InfoSwitch {
                    objectName: "reminderSwitch"
                    x: parent.width - 60
                    anchors.verticalCenter: parent.verticalCenter
                    on: !root.controller.muted
                    enabled: !root.controller.muteBusy
                    onClicked: root.controller.unnotifySwitchClick()
                }
            }
            Item {
                width: parent.width
                height: root.controller.fromGroup ? 0 : 9
            }

            // ---- section 1: the moments ----
            Rectangle {
                objectName: "momentsRow"
                visible: root.controller.sectionCount >= 2 && !root.controller.fromGroup
                width: parent.width
                height: 72
                color: Theme.userInfo.card
                TextLabel {
                    x: 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.tr("发现")
                    color: Theme.userInfo.title
                    font: Fonts.named("Helvetica", 16)
                }
                Icon {
                    name: "row_chevron"
                    size: 22
                    x: parent.width - 30
                    anchors.verticalCenter: parent.verticalCenter
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.controller.selectMoments()
                }
            }
            Item {
                visible: root.controller.sectionCount >= 2
                width: parent.width
                height: 9
            }

            // ---- section 2: the blacklist ----
            Rectangle {
                objectName: "blacklistRow"
                visible: root.controller.sectionCount >= 3
                width: parent.width
                height: 50
                color: Theme.userInfo.card
                TextLabel {
                    x: 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.tr("加入黑名单")
                    color: Theme.userInfo.title
                    font: Fonts.named("Helvetica", 16)
                }
                InfoSwitch {
                    objectName: "blacklistSwitch"
                    x: parent.width - 70
                    anchors.verticalCenter: parent.verticalCenter
                    on: root.controller.blacklisted
                    onClicked: root.controller.switchClick()
                }
            }
            Item {
                visible: root.controller.sectionCount >= 3
                width: parent.width
                height: 9
            }

            // ---- the footer ----
            Column {
                objectName: "chatFooter"
                visible: root.controller.footer === "chat"
                width: parent.width
                Rectangle {
                    width: parent.width
                    height: 50
                    color: chatArea.pressed ? Theme.kit.rowPressed : Theme.userInfo.card
                    TextLabel {
                        anchors.centerIn: parent
                        text: Tr.tr("进入聊天界面")
                        color: Theme.brand
                        font: Fonts.named("Helvetica", 16)
                    }
                    MouseArea {
                        id: chatArea
                        objectName: "chatButton"
                        anchors.fill: parent
                        onClicked: root.controller.chatClick()
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 0.5
                    color: Theme.userInfo.card
                    Rectangle {
                        x: 14
                        width: parent.width - 14
                        height: parent.height
                        color: Theme.userInfo.line
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 50
                    color: delArea.pressed ? Theme.kit.rowPressed : Theme.userInfo.card
                    TextLabel {
                        anchors.centerIn: parent
                        text: Tr.tr("删除好友")
                        color: Theme.userInfo.destructive
                        font: Fonts.named("Helvetica", 16)
                    }
                    MouseArea {
                        id: delArea
                        objectName: "deleteButton"
                        anchors.fill: parent
                        onClicked: root.controller.delClick()
                    }
                }
            }
            Rectangle {
                objectName: "addFooter"
                visible: root.controller.footer === "add"
                width: parent.width
                height: 50
                color: addArea.pressed ? Theme.kit.rowPressed : Theme.userInfo.card
                TextLabel {
                    anchors.centerIn: parent
                    text: Tr.tr("添加好友")
                    color: Theme.brand
                    font: Fonts.named("Helvetica", 16)
                }
                MouseArea {
                    id: addArea
                    objectName: "addButton"
                    anchors.fill: parent
                    onClicked: root.controller.addlClick()
                }
            }
        }
    }

    ActionSheet {
        objectName: "infoSheet"
        anchors.fill: parent
        open: root.controller.sheet.length > 0
        title: root.controller.sheet.length > 0 ? root.controller.sheetTitle() : ""
        actions: root.controller.sheet.length > 0 ? [{"title": root.controller.sheetAction(), "destructive": true}] : []
        onChosen: root.controller.confirmSheet()
        onCancelled: root.controller.cancelSheet()
    }
}
