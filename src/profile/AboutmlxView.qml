import QtQuick
import IMClient.UI

// About: the logo, the display name, the version and two rows.
Rectangle {
    id: root
    required property var controller
    color: Theme.white

    Rectangle {
        objectName: "aboutLogo"
        width: 120
        height: 120
        x: (root.width - width) / 2
        y: 80
        radius: 26
        color: Theme.brand
        Icon {
            anchors.centerIn: parent
            name: "about_logo"
            size: 72
        }
    }
    TextLabel {
        objectName: "aboutName"
        y: 80 + 140
        width: root.width
        height: 30
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: Tr.tr("IMClient")
        color: Theme.settings.logoName
        font: Fonts.named("Helvetica", 22)
    }
    TextLabel {
        id: versionLabel
        objectName: "aboutVersion"
        y: 80 + 170
        width: root.width
        height: 30
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: root.controller.version
        color: Theme.settings.version
        font: Fonts.named("Helvetica", 14)
    }
    Column {
        y: versionLabel.y + versionLabel.height + 20
        width: root.width
        Rectangle { width: parent.width; height: 1; color: Theme.separator }
        SettingsRow {
            objectName: "aboutRow0"
            width: parent.width
            height: 60
            title: Tr.tr("投诉与建议")
            titleX: 30
            titleColor: Theme.black
            chevron: true
            onTapped: root.controller.didSelectRow(0)
        }
        SettingsRow {
            objectName: "aboutRow1"
            width: parent.width
            height: 60
            title: Tr.tr("版本更新")
            titleX: 30
            titleColor: Theme.black
            chevron: true
            onTapped: root.controller.didSelectRow(1)
        }
    }
}
