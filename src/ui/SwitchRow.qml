import QtQuick
import IMClient.UI

// A row with a title and a switch at the right. The switch shows `on` and reports taps
// (`switchClicked`); a tap elsewhere on the row does nothing.
// SwitchRow { title: Tr.tr("消息免打扰"); on: controller.muted; onSwitchClicked: controller.toggleMute() }
DisclosureRow {
    id: row
    property bool on: false
    property bool switchEnabled: true
    signal switchClicked()
    chevron: false
    titleColor: Theme.kit.rowTitle
    titleFont: Fonts.system(15)
    accessory: Component {
        Switch {
            objectName: "rowSwitch"
            on: row.on
            enabled: row.switchEnabled
            onClicked: row.switchClicked()
        }
    }
}
