import QtQuick
import IMClient.UI

// Do not disturb: the switch with its explanation, and the two time rows while it is on.
Rectangle {
    id: root
    required property var controller
    color: Theme.white

    TextLabel {
        x: 30
        y: 15
        text: Tr.tr("勿扰模式")
        color: Theme.black
        font: Fonts.named("Helvetica", 16)
    }
    TextLabel {
        x: 30
        y: 44
        width: root.width - 120
        wrapMode: Text.Wrap
        text: Tr.tr("开启后,在设定时间段内收到新消息不会响铃或振动")
        color: Theme.settings.hint
        font: Fonts.named("Helvetica", 12)
    }
    SettingSwitch {
        objectName: "nodisturbSwitch"
        x: root.width - 70
        y: 18
        width: 50
        height: 28
        on: root.controller.switchOn
        onClicked: root.controller.switchClick()
    }
    Rectangle { x: 0; y: 79; width: root.width; height: 1; color: Theme.separator }
    Column {
        objectName: "nodisturbTimes"
        y: 80
        width: root.width
        visible: root.controller.switchOn
        SettingsRow {
            width: parent.width
            height: 60
            titleX: 30
            title: Tr.tr("结束时间")
            value: "晚上 11:00"  // not-ui-text: shown as the time row's fixed text
            chevron: true
        }
        SettingsRow {
            width: parent.width
            height: 60
            titleX: 30
            title: Tr.tr("开始时间")
            value: "早上 11:00"  // not-ui-text: shown as the time row's fixed text
            chevron: true
        }
    }
}
