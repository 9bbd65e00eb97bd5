import QtQuick
import IMClient.UI

// The avatar large on black, with its own top bar (back, "个人头像", the menu) and the menu of
// camera and album.
Rectangle {
    id: root
    required property ProfileAvatarViewController controller
    color: Theme.black

    Item {
        id: bar
        y: 4
        width: root.width
        height: 40
        TextLabel {
            objectName: "avatarTitle"
            anchors.centerIn: parent
            text: root.controller.title
            color: Theme.separator
            font: Fonts.named("Helvetica", 17)
        }
        Item {
            objectName: "backButton"
            x: 5
            width: 40
            height: 40
            Icon {
                anchors.centerIn: parent
                name: "back_nav"
                color: Theme.white
                size: 22
            }
            MouseArea {
                objectName: "backArea"
                anchors.fill: parent
                onClicked: root.controller.backBtnPressed()
            }
        }
        Item {
            objectName: "menuButton"
            x: root.width - 60
            width: 60
            height: 40
            Icon {
                anchors.centerIn: parent
                name: "three_point"
                color: Theme.white
                size: 24
            }
            MouseArea {
                objectName: "menuArea"
                anchors.fill: parent
                onClicked: root.controller.changeAvator()
            }
        }
    }
    AvatarImage {
        objectName: "bigAvatar"
        width: root.width
        height: root.width
        y: Math.max(bar.y + bar.height, (root.height - root.width) / 2 + 10)
        source: root.controller.avatar
    }
    ActionSheet {
        objectName: "avatarSheet"
        anchors.fill: parent
        open: root.controller.sheetOpen
        actions: [Tr.tr("拍照"), Tr.tr("从手机相册选择")]
        onChosen: index => root.controller.sheetChose(index)
        onCancelled: root.controller.sheetCancelled()
    }
}
