import QtQuick
import IMClient.UI
import IMClient.Contacts
import IMClient.ChatExtras

// The forward contact picker: the blue search strip, then the list: the "群聊" row, the friends
// under their section letters with the letter index on the right edge, the count in the footer,
// and the empty hint under the "群聊" row. A tap on a friend forwards the message to them; a tap
// on the avatar opens the user's information.
Rectangle {
    id: root
    required property ForWrodContactViewController controller
    color: Theme.white

    Rectangle {
        id: strip
        objectName: "searchStrip"
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: 50
        color: Theme.brand
        Rectangle {
            objectName: "searchButton"
            x: 7
            y: 7
            width: parent.width - 14
            height: 34
            radius: 4
            color: Theme.white
            Row {
                anchors.centerIn: parent
                spacing: 4
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "contact_index_search"
                    size: 18
                }
                TextLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.tr("搜索")
                    color: Theme.contacts.searchText
                    font: Fonts.system(15)
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.controller.searchclickSearcAction()
            }
        }
    }

    ListView {
        id: list
        objectName: "contactList"
        anchors { top: strip.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        model: root.controller.rows
        boundsBehavior: Flickable.StopAtBounds

        header: Item {
            objectName: "groupChatRow"
            width: list.width
            height: 51
            Rectangle {
                id: picture
                x: 14
                y: (50 - height) / 2
                width: 37
                height: 37
                radius: 4
                color: Theme.contacts.groupChat
                Icon {
                    anchors.centerIn: parent
                    name: "contact_qunliao"
                    size: 24
                }
            }
            TextLabel {
                x: picture.x + picture.width + 10
                y: (50 - height) / 2
                text: Tr.tr("群聊")
                color: Theme.contacts.title
                font: Fonts.system(16)
            }
            Rectangle {
                x: 61
                y: 49.5
                width: parent.width - x
                height: 0.5
                color: Theme.contacts.headerLine
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.controller.clickGroupChatAtion()
            }
        }

        section.property: "section"
        section.delegate: Rectangle {
            required property string section
            width: list.width
            height: 30
            color: Theme.contacts.sectionBackground
            TextLabel {
                objectName: "sectionTitle"
                x: 14
                width: 100
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: parent.section
                color: Theme.contacts.sectionTitle
                font: Fonts.system(14)
            }
        }

        delegate: Item {
            id: rowItem
            required property int index
            required property var model
            objectName: "contactRow" + index
            width: ListView.view.width
            height: 50

            ContactTNewTableCell {
                anchors.fill: parent
                name: rowItem.model.name
                avatar: rowItem.model.avatar
                online: rowItem.model.online
                selected: rowTap.pressed
                onAvatarTapped: root.controller.tapAvatar(rowItem.index)
            }
            MouseArea {
                id: rowTap
                x: 60
                width: parent.width - x
                height: parent.height
                onClicked: root.controller.selectRow(rowItem.index)
            }
        }

        footer: Rectangle {
            width: list.width
            height: 20
            color: Theme.contacts.sectionBackground
            TextLabel {
                objectName: "friendCount"
                anchors.fill: parent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: root.controller.countText
                color: Theme.black
                font: Fonts.system(12)
            }
        }
    }

    // The empty hint lies on the list, under the "群聊" row.
    Rectangle {
        objectName: "contactsEmptyHint"
        visible: root.controller.emptyHintVisible
        anchors { left: list.left; right: list.right }
        y: strip.height + 71
        height: 200
        color: Theme.white
        Icon {
            id: emptyIcon
            anchors.horizontalCenter: parent.horizontalCenter
            name: "chatting_list_no_lover_icon"
            size: 100
        }
        TextLabel {
            id: emptyTitle
            anchors { top: emptyIcon.bottom; topMargin: 25; horizontalCenter: parent.horizontalCenter }
            text: Tr.tr("还没有好友")
            color: Theme.contacts.emptyText
            font: Fonts.system(20)
        }
        TextLabel {
            anchors { top: emptyTitle.bottom; topMargin: 8; horizontalCenter: parent.horizontalCenter }
            text: Tr.tr("点击此处马上找个人聊聊!")
            color: Theme.contacts.emptyText
            font: Fonts.system(14)
        }
    }

    // The letter index along the right edge.
    Column {
        objectName: "sectionIndex"
        anchors { right: parent.right; rightMargin: 2; verticalCenter: list.verticalCenter }
        visible: !root.controller.emptyHintVisible
        Repeater {
            model: root.controller.indexTitles
            delegate: TextLabel {
                required property string modelData
                width: 18
                height: Math.min(16, (list.height - 20) / Math.max(1, root.controller.indexTitles.length))
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: modelData
                color: Theme.black
                font: Fonts.bold(11)
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        const row = root.controller.rowOfSection(parent.modelData)
                        if (row >= 0) list.positionViewAtIndex(row, ListView.Beginning)
                    }
                }
            }
        }
    }
}
