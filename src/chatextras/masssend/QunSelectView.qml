import QtQuick
import IMClient.UI
import IMClient.Contacts
import IMClient.ChatExtras

// The group page of the mass-send choosers: the search bar with the select-all button over its
// right end, every group with a check box, and the search results over them while a search text
// is there.
Rectangle {
    id: root
    required property QunSelectViewController controller
    color: Theme.white

    Connections {
        target: root.controller
        function onEndEditing() { field.endEditing() }
    }

    Rectangle {
        id: bar
        width: root.width
        height: 50
        color: Theme.white
        SearchField {
            id: field
            x: 7
            y: 7
            width: parent.width - 14
            color: Theme.fieldBackground
            onEdited: (text) => root.controller.textDidChange(text)
            onAccepted: field.endEditing()
        }
        Item {
            objectName: "groupSelectAllButton"
            x: root.width - 110
            width: 100
            height: 50
            Rectangle {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: selectAllText.implicitWidth + 14
                height: 34
                color: Theme.fieldBackground
            }
            TextLabel {
                id: selectAllText
                anchors.right: parent.right
                anchors.rightMargin: 7  // centred on its background, clear of the screen's edge
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: root.controller.selectAll ? Tr.tr("取消全选") : Tr.tr("全选")
                color: Theme.contactSearch.selectAll
                font: Fonts.system(16)
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.controller.selectFriend()
            }
        }
    }
    ListView {
        id: mainList
        objectName: "groupMainList"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: root.width
        visible: !root.controller.isSearch
        clip: true
        model: root.controller.mainRows
        delegate: ContactMsgTableCell {
            required property int index
            required name
            required avatar
            required selected
            width: ListView.view.width
            onClicked: root.controller.selectMainRow(index)
        }
        onMovementStarted: field.endEditing()
    }
    ListView {
        objectName: "groupSearchList"
        anchors.fill: mainList
        visible: root.controller.isSearch
        clip: true
        model: root.controller.searchRows
        delegate: ContactMsgTableCell {
            required property int index
            required name
            required avatar
            required selected
            width: ListView.view.width
            onClicked: root.controller.selectSearchRow(index)
        }
        onMovementStarted: field.endEditing()
    }
}
