import QtQuick
import QtQuick.Window
import IMClient.UI

// The information screen's footer (loaded with the GroupExitFooter as its controller): for the
// owner "转让本群" and, after a 10-point strip, "解散本群" (110 high); for everyone else "退出本群"
// (50 high). Buttons 50 high on white, bold 15. The leave sheet and the dissolve dialog cover the
// whole window, wherever the footer sits.
Item {
    id: root
    required property var controller
    readonly property var footer: controller
    height: footer ? footer.footerHeight : 0

    component FooterButton: Rectangle {
        id: button
        property string title
        property color titleColor
        signal tapped()
        width: root.width
        height: 50
        color: area.pressed ? Theme.kit.rowPressed : Theme.white
        TextLabel {
            anchors.centerIn: parent
            text: button.title
            color: button.titleColor
            font: Fonts.bold(15)
        }
        MouseArea {
            id: area
            anchors.fill: parent
            onClicked: button.tapped()
        }
    }

    Column {
        visible: root.footer && root.footer.ownerFooter
        width: root.width
        FooterButton {
            objectName: "transferGroupButton"
            title: Tr.tr("转让本群")
            titleColor: Theme.brand
            onTapped: root.footer.transferClick()
        }
        Rectangle {
            width: root.width
            height: 10
            color: Theme.groupManage.strip
        }
        FooterButton {
            objectName: "dissolveGroupButton"
            title: Tr.tr("解散本群")
            titleColor: Theme.groupManage.exit
            onTapped: root.footer.delClick()
        }
    }
    FooterButton {
        objectName: "exitGroupButton"
        visible: root.footer && !root.footer.ownerFooter
        title: Tr.tr("退出本群")
        titleColor: Theme.groupManage.exit
        onTapped: root.footer.clickExitGroup()
    }

    GroupExitOverlays {
        parent: root.Window.window ? root.Window.window.contentItem : root
        anchors.fill: parent
        footer: root.footer
    }
}
