import QtQuick
import IMClient.UI
import IMClient.Wallet

// The security page: the shield, the promise, and the two guarantees "保障中".
Rectangle {
    id: root
    required property SafetyViewController controller
    color: Theme.walletHome.canvas

    Rectangle {
        width: parent.width
        height: 200
        color: Theme.white
        Icon { name: "safety_text"; size: 48; x: (parent.width - width) / 2; y: 30 }
        TextLabel {
            objectName: "safetyHeading"
            y: 100
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.controller.heading
            font: Fonts.bold(19)
            color: Theme.walletHome.safetyText
        }
        TextLabel {
            x: 20; y: 135
            width: parent.width - 40
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Tr.tr("银行级别的安全技术,支付密码和手机短信双重验证,联合人保提供百万保障")
            font: Fonts.system(14)
            color: Theme.walletHome.safetyText
        }
    }
    Rectangle {
        y: 210
        width: parent.width
        height: 150
        color: Theme.white
        Column {
            x: 10; y: 5
            width: parent.width - 20
            spacing: 15
            Repeater {
                model: [{ icon: "eye", title: Tr.tr("安全隐私保护") }, { icon: "safety_wallet", title: Tr.tr("百万保障") }]
                Item {
                    width: parent.width
                    height: 60
                    Icon { name: modelData.icon; size: 22; x: 10; anchors.verticalCenter: parent.verticalCenter }
                    TextLabel { x: 45; anchors.verticalCenter: parent.verticalCenter; text: modelData.title; font: Fonts.system(16); color: Theme.text }
                    TextLabel { anchors { right: parent.right; rightMargin: 40; verticalCenter: parent.verticalCenter }
                                text: Tr.tr("保障中"); font: Fonts.system(16); color: Theme.walletHome.safetyState }
                    Rectangle { visible: index === 0; x: 40; anchors.bottom: parent.bottom; anchors.bottomMargin: -8; width: parent.width - 40; height: 1; color: Theme.separator }
                    TapHandler { onTapped: root.controller.safetyClick() }
                }
            }
        }
    }
}
