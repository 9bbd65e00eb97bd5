import QtQuick
import IMClient.UI

// One toast or HUD: a square grey box in the middle of the area it covers, with its picture and
// its label. The text toast (no picture) is a plain dark box for 3 s.
Item {
    id: root
    required property string image
    required property string text
    property bool textOnly: image === ""

    readonly property real margin: 30
    readonly property real maxLabelWidth: Math.max(40, width - 4 * margin)

    Rectangle {
        id: box
        objectName: root.textOnly ? "textToastBox" : "toastBox"
        anchors.centerIn: parent
        color: root.textOnly ? Theme.hud : Theme.kit.hudBox
        radius: root.textOnly ? 10 : 5
        readonly property real contentWidth: Math.max(icon.visible ? icon.width : 0, label.width)
        readonly property real contentHeight: column.implicitHeight
        width: root.textOnly ? label.width + 20 : Math.max(124, contentWidth + 2 * root.margin, contentHeight + 2 * root.margin)
        height: root.textOnly ? label.height + 20 : width

        Column {
            id: column
            anchors.centerIn: parent
            spacing: 4
            Item {
                visible: !root.textOnly
                width: icon.width
                height: icon.height
                anchors.horizontalCenter: parent.horizontalCenter
                ProgressView {
                    id: spinning
                    visible: root.image === "toast_loading" || root.image === "spinner"
                    anchors.fill: parent
                    image: root.image
                }
                ToastIcon {
                    id: icon
                    objectName: "hudIcon"
                    visible: !spinning.visible
                    name: root.image
                }
            }
            TextLabel {
                id: label
                objectName: "toastLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.text.length > 0
                width: Math.min(implicitWidth, root.maxLabelWidth)
                text: root.text
                color: Theme.kit.hudText
                font: Fonts.system(15)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
