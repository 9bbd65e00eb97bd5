import QtQuick
import IMClient.UI

// The app icon chooser: two buttons.
Rectangle {
    id: root
    required property var controller
    color: Theme.settings.background

    Repeater {
        model: [Tr.tr("第一个图标"), Tr.tr("第二个图标")]
        Rectangle {
            required property string modelData
            required property int index
            objectName: "iconButton" + index
            x: 30
            y: index === 0 ? 50 : 150
            width: root.width - 60
            height: 45
            radius: 8
            color: area.pressed ? Theme.brandPressed : Theme.brand
            TextLabel {
                anchors.centerIn: parent
                text: parent.modelData
                color: Theme.white
                font: Fonts.named("Helvetica", 18)
            }
            MouseArea {
                id: area
                anchors.fill: parent
                onClicked: parent.index === 0 ? root.controller.oneClick() : root.controller.twoClick()
            }
        }
    }
}
