import QtQuick
import IMClient.UI

// Privacy: the verification switch, the way to the add-me ways, the phone, account and QQ
// numbers, and the way to the blacklist, in three groups.
Rectangle {
    id: root
    required property var controller
    color: Theme.settings.background

    Column {
        width: root.width
        SettingsRow {
            objectName: "privacyRow0"
            width: parent.width
            height: 55
            band: 5
            title: Tr.tr("加我为好友时需要验证")
            hasSwitch: true
            switchOn: root.controller.verificationOn
            onSwitchClicked: root.controller.switchClick()
        }
        SettingsRow {
            objectName: "privacyRow1"
            width: parent.width
            height: 55
            band: 5
            title: Tr.tr("添加我的方式")
            chevron: true
            onTapped: root.controller.didSelectRow(1)
        }
        SettingsRow {
            objectName: "privacyRow2"
            width: parent.width
            height: 50
            title: Tr.tr("手机号")
            value: root.controller.mobile
        }
        SettingsRow {
            objectName: "privacyRow3"
            width: parent.width
            height: 50
            title: Tr.tr("IMClient") + Tr.tr("号")
            value: root.controller.chatid
        }
        SettingsRow {
            objectName: "privacyRow4"
            width: parent.width
            height: 55
            band: 5
            title: Tr.tr("QQ号")
            value: root.controller.qqNumber
        }
        SettingsRow {
            objectName: "privacyRow5"
            width: parent.width
            height: 50
            title: Tr.tr("通讯录黑名单")
            chevron: true
            onTapped: root.controller.didSelectRow(5)
        }
    }
}
