import QtQuick
import IMClient.UI
import IMClient.Shell
import IMClient.ChatExtras

// The chat-record search: a blue strip as high as the status bar, the blue search strip with the
// field and "取消", then two sections of at most three hits, "群组/联系人" and "聊天记录", each with
// a header and, for more than three hits, a "more" footer. A tap outside the rows ends editing.
Rectangle {
    id: root
    required property SearchChatRecordVC controller
    color: Theme.contactSearch.resultBackground

    Connections {
        target: root.controller
        function onEndEditing() { field.endEditing() }
    }
    Component.onCompleted: field.input.forceActiveFocus()

    Rectangle {
        id: status
        width: root.width
        height: Theme.barHeight - 44  // the status bar's height
        color: Theme.brand
    }
    Rectangle {
        id: strip
        anchors.top: status.bottom
        width: root.width
        height: 50
        color: Theme.brand
        SearchField {
            id: field
            x: 7
            y: 8
            width: strip.width - 7 - 70
            height: 34
            fontSize: 16
            clearButton: true
            onEdited: (text) => root.controller.clickSubmit(text)
            onAccepted: {
                root.controller.clickSubmit(field.text)
                field.endEditing()
            }
        }
        Item {
            objectName: "searchCancel"
            x: strip.width - 5 - width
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
                onClicked: root.controller.cancelSearch()
            }
        }
    }
    MouseArea {
        anchors.fill: results
        onClicked: field.endEditing()
    }
    Flickable {
        id: results
        objectName: "searchResults"
        anchors.top: strip.bottom
        anchors.bottom: parent.bottom
        width: root.width
        clip: true
        contentHeight: sections.height
        boundsBehavior: Flickable.StopAtBounds
        onMovementStarted: field.endEditing()

        Column {
            id: sections
            width: results.width

            RecordSection {
                objectName: "contactSection"
                width: sections.width
                title: Tr.tr("群组/联系人")
                moreTitle: Tr.tr("更多群组和联系人")
                count: root.controller.contactCount
                rows: root.controller.contactRows
                onRowClicked: (row) => root.controller.selectContact(row)
                onMoreClicked: root.controller.moreContacts()
            }
            RecordSection {
                objectName: "recordSection"
                width: sections.width
                title: Tr.tr("聊天记录")
                moreTitle: Tr.tr("更多聊天记录")
                count: root.controller.recordCount
                rows: root.controller.recordRows
                onRowClicked: (row) => root.controller.selectRecord(row)
                onMoreClicked: root.controller.moreRecords()
            }
        }
    }
}
