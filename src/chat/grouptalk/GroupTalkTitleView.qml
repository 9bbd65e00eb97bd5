import QtQuick
import IMClient.UI

// The group chat's title: the group's name, after the certification mark when the group is
// certified. It takes no touches.
Item {
    id: root
    required property var controller

    Row {
        objectName: "groupTitleRow"
        anchors.centerIn: parent
        spacing: 4
        Icon {
            objectName: "groupCertMark"
            visible: root.controller.navCertified
            name: "myqrcode_dui"
            color: Theme.bar.title
            size: 18
            anchors.verticalCenter: parent.verticalCenter
        }
        TextLabel {
            objectName: "groupTitle"
            width: Math.min(implicitWidth, root.width - 88 - (root.controller.navCertified ? 22 : 0))
            elide: Text.ElideRight
            color: Theme.bar.title
            font: Fonts.system(18)
            text: root.controller.navTitle
        }
    }
}
