import QtQuick
import IMClient.UI
import IMClient.Groups

// A stand-in for the group information screen in the footer's view tests: a few of its rows and,
// under them, the footer as the screen shows it.
Rectangle {
    id: root
    required property var controller
    color: Theme.groupedBackground

    Column {
        y: 10
        width: parent.width
        DisclosureRow { width: parent.width; title: Tr.tr("群聊名称"); detail: "家庭群" }
        DisclosureRow { width: parent.width; title: Tr.tr("群公告"); separator: false }
        Item { width: 1; height: 10 }
        GroupExitFooterView {
            objectName: "hostedFooter"
            width: parent.width
            controller: root.controller.footer
        }
    }
}
