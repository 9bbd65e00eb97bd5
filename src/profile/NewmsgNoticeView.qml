import QtQuick
import IMClient.UI

// The new-message notice: one row with the message-tone switch.
Rectangle {
    id: root
    required property var controller
    color: Theme.settings.background

    SettingsRow {
        objectName: "toneRow"
        y: 0
        width: root.width
        height: 60
        title: Tr.tr("消息提醒")
        titleX: 30
        titleColor: Theme.black
        hasSwitch: true
        switchOn: root.controller.tonesOn
        line: false
        onSwitchClicked: root.controller.switchClick()
    }
}
