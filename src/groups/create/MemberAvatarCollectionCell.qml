import QtQuick
import IMClient.UI

// One item of the strips of picked users (37 x 50 in the create-group picker): the picture,
// 37 x 37 with corners of 3, centred. The owner loads the picture and decides what a tap does.
Item {
    id: root
    property string avatar
    signal tapped()
    implicitWidth: 37
    implicitHeight: 50

    Avatar {
        objectName: "avatarImgV"
        anchors.centerIn: parent
        size: 37
        radius: 3
        source: root.avatar
    }
    MouseArea {
        objectName: "avatarCellArea"
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
