import QtQuick
import IMClient.UI
import IMClient.SignIn

// The agreement page: the agreement's text, read-only, under the screen's title; while it loads
// and when it cannot be read, a line that says so.
Rectangle {
    id: root
    required property TreatyController controller
    color: Theme.white

    Flickable {
        id: page
        x: 14
        y: 20
        width: root.width - 28
        height: root.height - 20
        contentHeight: body.height + 20
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        visible: !root.controller.loading && !root.controller.failed
        TextEdit {
            id: body
            objectName: "treatyText"
            width: page.width
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            color: Theme.text
            font: Fonts.system(14)
            text: root.controller.text
        }
    }

    Column {
        objectName: "treatyState"
        visible: root.controller.loading || root.controller.failed
        anchors.centerIn: parent
        width: root.width - 60
        spacing: 12
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.controller.failed
            name: "treaty_empty"
            size: 56
        }
        TextLabel {
            objectName: "treatyMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font: Fonts.system(14)
            text: root.controller.failed ? Tr.tr("协议内容暂时无法加载，请稍后再试") : Tr.tr("加载中")
        }
    }
}
