import QtQuick
import IMClient.UI

// The groups list: one 60-point row per group (picture with the owner badge, name with the
// certified badge, creator line with the bell, chevron), the hint when there is no group, and in
// forward mode the card that asks whether to send the picture to the tapped group.
Rectangle {
    id: root
    required property var controller
    color: Theme.white

    ListView {
        id: list
        objectName: "groupList"
        anchors.fill: parent
        visible: !root.controller.empty
        clip: true
        model: root.controller.rows
        delegate: QunsTableCell {
            required property int index
            width: list.width
            onTapped: root.controller.didSelectRow(index)
        }
    }

    // No group: the hint, centred.
    Rectangle {
        objectName: "emptyHint"
        visible: root.controller.empty
        width: root.width
        height: 200
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.white
        Icon {
            id: hintIcon
            anchors.horizontalCenter: parent.horizontalCenter
            y: 0
            name: "chatting_list_no_lover_icon"
            size: 100
        }
        TextLabel {
            objectName: "emptyHintText"
            anchors.top: hintIcon.bottom
            anchors.topMargin: 25
            x: 20
            width: parent.width - 40
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Tr.tr("还未创建或加入群聊")
            color: Theme.groups.emptyText
            font: Fonts.system(20)
        }
    }

    // Forward mode: the picture on the card, "取消" and "发送".
    PictureSendCard {
        objectName: "forwardCard"
        anchors.fill: parent
        open: root.controller.confirmOpen
        image: root.controller.cardImage
        onCancel: root.controller.cancelClick()
        onSend: root.controller.sendClick()
        onClosed: root.controller.cancelClick()
    }
}
