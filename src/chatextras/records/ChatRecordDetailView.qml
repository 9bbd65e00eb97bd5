import QtQuick
import IMClient.UI
import IMClient.Shell
import IMClient.ChatExtras

// The hits of one conversation: the blue bar with the back button, the field (search on return)
// and "取消"; the conversation's row, then under "相关聊天记录" its matching messages, more of them
// as the list reaches its end.
Rectangle {
    id: root
    required property ChatRecordDetailVC controller
    color: Theme.contactSearch.resultBackground

    Connections {
        target: root.controller
        function onEndEditing() { field.endEditing() }
    }

    Rectangle {
        id: bar
        width: root.width
        height: Theme.barHeight + 10
        color: Theme.brand
        Item {
            objectName: "detailBack"
            x: 2
            y: bar.height - 11 - 30
            width: 30
            height: 30
            Icon {
                anchors.centerIn: parent
                name: "back_nav"
                size: 22
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.controller.callBack()
            }
        }
        SearchField {
            id: field
            x: 37
            y: bar.height - 10 - 32
            width: bar.width - 37 - 69
            height: 32
            fontSize: 16
            clearButton: true
            text: root.controller.searchText
            onAccepted: root.controller.clickSubmit(field.text)
        }
        Item {
            objectName: "detailCancel"
            x: bar.width - 5 - width
            y: field.y
            width: 60
            height: field.height
            TextLabel {
                anchors.centerIn: parent
                text: Tr.tr("取消")
                color: Theme.white
                font: Fonts.system(15)
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.controller.callBack()
            }
        }
    }
    ListView {
        id: list
        objectName: "detailMessages"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: root.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.controller.messageRows
        onMovementStarted: field.endEditing()
        onAtYEndChanged: if (atYEnd) root.controller.loadMore()
        header: Column {
            width: ListView.view.width
            Repeater {
                model: root.controller.conversationRow
                ChatRecordCell {
                    objectName: "detailConversation"
                    required title
                    required avatar
                    width: parent.width
                    onClicked: root.controller.selectConversation()
                }
            }
            Item {
                width: parent.width
                height: 8
            }
            SearchChatRecordHeaderView {
                width: parent.width
                title: Tr.tr("相关聊天记录")
            }
        }
        delegate: ChatRecordMessageCell {
            required property int index
            required title
            required time
            required content
            required avatar
            width: ListView.view.width
            onClicked: root.controller.selectMessage(index)
        }
    }
}
