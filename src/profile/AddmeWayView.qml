import QtQuick
import IMClient.UI

// The add-me ways: by phone number and by QR code.
Rectangle {
    id: root
    required property var controller
    color: Theme.settings.background

    Column {
        width: root.width
        SettingsRow {
            objectName: "wayRow0"
            width: parent.width
            height: 50
            title: Tr.tr("手机号")
            hasSwitch: true
            switchOn: root.controller.phoneOn
            onSwitchClicked: root.controller.phoneSwitchClick()
        }
        SettingsRow {
            objectName: "wayRow1"
            width: parent.width
            height: 50
            title: Tr.tr("二维码")
            hasSwitch: true
            switchOn: root.controller.qrOn
            onSwitchClicked: root.controller.erSwitchClick()
        }
    }
}
