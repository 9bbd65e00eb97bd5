import QtQuick
import IMClient.UI

// The sex editor: "男" and "女", the chosen one ticked; "取消" and "完成" in the bar.
Rectangle {
    id: root
    required property UserEditSexViewController controller
    color: Theme.settings.background

    Column {
        width: root.width
        Repeater {
            model: [Tr.tr("男"), Tr.tr("女")]
            delegate: Rectangle {
                required property string modelData
                required property int index
                objectName: "sexRow" + index
                width: root.width
                height: 60
                color: Theme.white
                TextLabel {
                    x: 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData
                    color: Theme.textTitle
                    font: Fonts.named("Helvetica", 16)
                }
                Icon {
                    objectName: "sexTick" + index
                    visible: root.controller.selectedRow === index
                    x: root.width - 40
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check_mark"
                    size: 18
                }
                Rectangle {
                    y: parent.height - 1
                    width: parent.width
                    height: 1
                    color: Theme.separator
                }
                MouseArea {
                    objectName: "sexArea" + index
                    anchors.fill: parent
                    onClicked: root.controller.chooseClick(index)
                }
            }
        }
    }
}
