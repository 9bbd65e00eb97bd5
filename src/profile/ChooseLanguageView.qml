import QtQuick
import IMClient.UI

// The language chooser: five rows, a check mark on the choice in force.
Rectangle {
    id: root
    required property var controller
    color: Theme.settings.languageBackground

    Column {
        id: column
        width: root.width
        Repeater {
            model: root.controller.rows
            Rectangle {
                id: row
                objectName: "languageRow" + index
                required property var modelData
                required property int index
                width: column.width
                height: 50
                color: area.pressed ? Theme.kit.rowPressed : Theme.kit.row
                Icon {
                    x: 20
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.modelData.icon
                    size: 30
                }
                TextLabel {
                    objectName: "languageTitle"
                    x: 65
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.lookup ? Tr.tr(row.modelData.title) : row.modelData.title
                    color: Theme.settings.languageText
                    font: Fonts.system(15)
                }
                Icon {
                    objectName: "languageCheck"
                    visible: root.controller.checkedRow === row.index
                    anchors.right: parent.right
                    anchors.rightMargin: 15
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check_on"
                    size: 22
                }
                Rectangle {
                    x: 65
                    y: row.height - 1
                    width: row.width - 65
                    height: 1
                    visible: row.index < 4
                    color: Theme.separator
                }
                MouseArea {
                    id: area
                    objectName: "languageArea"
                    anchors.fill: parent
                    onClicked: root.controller.didSelectRow(row.index)
                }
            }
        }
    }
}
