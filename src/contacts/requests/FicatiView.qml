import QtQuick
import IMClient.UI
import IMClient.Contacts

// The friend-request list: one row per pending request, or the empty hint "没有新提醒".
Rectangle {
    id: root
    required property FicatiViController controller
    color: Theme.contacts.requestBackground

    ListView {
        objectName: "requestList"
        anchors.fill: parent
        visible: root.controller.tableVisible
        clip: true
        model: root.controller.rows
        delegate: FicatTableCell {
            required property int index
            required property var model
            objectName: "requestRow"
            width: ListView.view.width
            height: 62
            title: model.title
            content: model.content
            date: model.date
            avatar: model.avatar
            onTapped: root.controller.selectRow(index)
        }
    }

    Rectangle {
        objectName: "requestsEmptyHint"
        visible: root.controller.emptyHintVisible
        anchors.centerIn: parent
        width: parent.width
        height: 106
        color: Theme.white
        Icon {
            id: emptyIcon
            anchors.horizontalCenter: parent.horizontalCenter
            y: 0
            name: "no_chat"
            size: 57
        }
        TextLabel {
            anchors { top: emptyIcon.bottom; topMargin: 28; horizontalCenter: parent.horizontalCenter }
            text: Tr.tr("没有新提醒")
            color: Theme.contacts.requestEmpty
            font: Fonts.system(16)
        }
    }
}
