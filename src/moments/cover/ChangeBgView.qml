import QtQuick
import IMClient.UI
import IMClient.Moments

// The cover change: two white rows of 60 points ("从手机相册选择", "拍一张") with a chevron and
// a line, on the grey background.
Rectangle {
    id: root
    required property ChangeBgViewController controller
    color: Theme.moments.coverScreen

    Column {
        width: parent.width
        Repeater {
            model: root.controller.dataList
            delegate: Rectangle {
                required property string modelData
                required property int index
                objectName: "coverRow" + index
                width: root.width
                height: 60
                color: Theme.white
                TextLabel {
                    x: 30; y: 15; width: 300; height: 30
                    verticalAlignment: Text.AlignVCenter
                    text: modelData
                    font: Fonts.named("Helvetica", 16)
                    color: Theme.black
                }
                Icon { x: root.width - 44; y: 20; name: "right_arrow"; size: 20 }
                Rectangle { x: 30; y: 59; width: root.width; height: 1; color: Theme.separator }
                TapHandler { onTapped: root.controller.selectRow(index) }
            }
        }
    }
}
