import QtQuick
import IMClient.UI

// The join page: the group's name, its member count, its picture (220, rounded 8) and the
// "加入群组" button, centred; an error line instead when the card cannot be used.
Rectangle {
    id: root
    required property var controller
    color: Theme.white

    Column {
        width: root.width
        y: 20
        spacing: 0
        TextLabel {
            objectName: "joinGroupName"
            width: parent.width - 40
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: root.controller.groupName
            color: Theme.text
            font: Fonts.system(18)
        }
        Item { width: 1; height: 10 }
        TextLabel {
            objectName: "joinGroupPeople"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.controller.groupPeople
            color: Theme.groups.memberCount
            font: Fonts.system(14)
        }
        Item { width: 1; height: 15 }
        Item {
            width: 220
            height: 220
            anchors.horizontalCenter: parent.horizontalCenter
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: Theme.avatarPlaceholder
                visible: root.controller.avatar.length === 0
                Icon {
                    anchors.centerIn: parent
                    name: "default_avatar"
                    size: 120
                }
            }
            Avatar {
                objectName: "joinGroupAvatar"
                visible: root.controller.avatar.length > 0
                size: 220
                radius: 8
                source: root.controller.avatar
            }
        }
        Item { width: 1; height: 20 }
        TextButton {
            objectName: "joinGroupButton"
            x: 25
            width: parent.width - 50
            height: 44
            radius: 8
            color: Theme.brand
            title: Tr.tr("加入群组")
            titleColor: Theme.white
            fontSize: 15
            onClicked: root.controller.addGroupAction()
        }
        Item { width: 1; height: 16 }
        TextLabel {
            objectName: "joinGroupError"
            visible: root.controller.errorText.length > 0
            width: parent.width - 50
            x: 25
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.controller.errorText
            color: Theme.danger
            font: Fonts.system(14)
        }
    }
}
