import QtQuick
import IMClient.UI
import IMClient.ChatExtras

// The forward group picker: the user's groups with the count line under them, or the hint when
// there is none; a tap on a group forwards the message there.
Rectangle {
    id: root
    required property ForWardGroupController controller
    color: Theme.white

    ListView {
        id: list
        objectName: "groupList"
        anchors.fill: parent
        visible: !root.controller.empty
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.controller.rows

        delegate: ForwardTargetRow {
            required property int index
            required property var model
            objectName: "groupRow" + index
            width: list.width
            height: 60
            title: model.title
            avatar: model.avatar
            avatarImage: "msg_group_default"
            muted: model.muted
            onTapped: root.controller.selectRow(index)
        }

        footer: Rectangle {
            width: list.width
            height: 20
            color: Theme.forward.countBackground
            TextLabel {
                objectName: "groupCount"
                anchors.fill: parent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: root.controller.countText
                color: Theme.forward.count
                font: Fonts.system(12)
            }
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
            color: Theme.forward.emptyText
            font: Fonts.system(20)
        }
    }
}
