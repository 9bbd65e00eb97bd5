import QtQuick
import IMClient.UI

// A tappable text or icon, optionally on a filled or bordered rounded background:
// TextButton { title: Tr.tr("发送") } or TextButton { icon: "password_hidden" }.
// `alignment` places the title inside the button (centred by default; Text.AlignLeft puts its
// first letter on the button's left edge).
Rectangle {
    id: root
    property string title
    property color titleColor: Theme.brand
    property int fontSize: 14
    property bool bold: false
    property bool enabled: true
    property string icon
    property real iconSize: 22
    property int alignment: Text.AlignHCenter
    readonly property Item label: label
    signal clicked()
    color: "transparent"
    implicitWidth: (icon ? iconSize : label.implicitWidth) + 16
    implicitHeight: 30

    TextLabel {
        id: label
        visible: !root.icon
        x: root.alignment === Text.AlignLeft ? 0
           : root.alignment === Text.AlignRight ? root.width - width
           : (root.width - width) / 2
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, root.width)
        elide: Text.ElideRight
        text: root.title
        color: root.titleColor
        font: root.bold ? Fonts.bold(root.fontSize) : Fonts.system(root.fontSize)
    }
    Icon {
        visible: !!root.icon
        anchors.centerIn: parent
        name: root.icon
        size: root.iconSize
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.enabled
        onClicked: root.clicked()
    }
}
