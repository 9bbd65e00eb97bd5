import QtQuick
import IMClient.UI

// More safety settings: the QQ number, WeChat id and e-mail address, each "未绑定" until bound.
Rectangle {
    id: root
    required property MoreSafesetViewController controller
    color: Theme.settings.background

    Column {
        width: root.width
        Repeater {
            model: [Tr.tr("QQ"), Tr.tr("微信"), Tr.tr("邮箱地址")]
            delegate: SettingsRow {
                required property string modelData
                required property int index
                objectName: "bindRow" + index
                width: root.width
                title: modelData
                value: root.controller.values[index] ?? ""
                chevron: true
                onTapped: root.controller.didSelectRow(index)
            }
        }
    }
}
