import QtQuick
import IMClient.UI

// Account and safety: the account number, the phone number, the password and "更多安全设置".
Rectangle {
    id: root
    required property AccountsafetyViewController controller
    color: Theme.settings.background

    Column {
        width: root.width
        SettingsRow {
            objectName: "safetyRow0"
            width: parent.width
            title: Tr.tr("IMClient") + Tr.tr("号")
            value: root.controller.chatid
        }
        SettingsRow {
            objectName: "safetyRow1"
            width: parent.width
            title: Tr.tr("手机号")
            value: root.controller.mobile
            chevron: true
            onTapped: root.controller.didSelectRow(1)
        }
        SettingsRow {
            objectName: "safetyRow2"
            width: parent.width
            height: 55
            band: 5
            line: false
            title: Tr.tr("IMClient") + Tr.tr(" 密码")
            value: Tr.tr("已设置")
            chevron: true
            onTapped: root.controller.didSelectRow(2)
        }
        SettingsRow {
            objectName: "safetyRow3"
            width: parent.width
            line: false
            title: Tr.tr("更多安全设置")
            chevron: true
            onTapped: root.controller.didSelectRow(3)
        }
    }
}
