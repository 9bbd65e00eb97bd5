import QtQuick
import IMClient.UI

// The red title bar of the red-packet screens: the white back picture and a centred title.
Rectangle {
    id: root
    property string title
    signal back()
    width: parent ? parent.width : 0
    height: 44
    color: Theme.redPacket.bar

    Item {
        objectName: "redBackButton"
        x: 5; y: 2; width: 40; height: 40
        Icon { anchors.centerIn: parent; name: "back_withe"; size: 18 }
        TapHandler { onTapped: root.back() }
    }
    TextLabel {
        objectName: "titleLabel"
        x: (parent.width - 150) / 2; y: 2; width: 150; height: 40
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: root.title
        font: Fonts.system(19)
        color: Theme.redPacket.barText
    }
}
