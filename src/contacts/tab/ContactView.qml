import QtQuick
import IMClient.UI
import IMClient.Contacts

// The friends tab: the blue search strip, then the list: the "新的朋友" and "群聊" rows (not in
// forward mode), the friends under their section letters with the letter index on the right
// edge, the count in the footer, the empty hint; the "+" menu, the confirmation card of forward
// mode and the deletion sheet over everything.
Rectangle {
    id: root
    required property ContactViewController controller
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
                onClicked: root.controller.clickSearcAction()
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
        // No current row: the list stays at its top (the header rows) when the rows arrive,
        // until the user scrolls it.
        currentIndex: -1
        highlightFollowsCurrentItem: false
        property bool moved: false
        onMovementStarted: moved = true
        // Rows and sections arriving later move the list's origin: stay at the top until the user
        // scrolls.
        onCountChanged: if (!moved) Qt.callLater(showTop)
        onOriginYChanged: if (!moved) Qt.callLater(showTop)
        Connections {
            target: root.controller
            function onSectionsChanged() {
                if (!list.moved) Qt.callLater(list.showTop)
            }
        }
        function showTop() {
            positionViewAtBeginning()
            contentY = originY
        }
        Component.onCompleted: showTop()

        header: Column {
            width: list.width
            visible: !root.controller.forwardMode
            // Not from `visible`: that is false until the window shows, and the header's late
            // growth would leave the list scrolled past it.
            height: root.controller.forwardMode ? 0 : implicitHeight
            Repeater {
                model: [{ title: Tr.tr("新的朋友"), image: "contact_new_friend", tint: Theme.contacts.newFriend, name: "newFriendsRow" },
                        { title: Tr.tr("群聊"), image: "contact_qunliao", tint: Theme.contacts.groupChat, name: "groupChatRow" }]
                delegate: Item {
                    id: headerRow
                    required property var modelData
                    required property int index
                    objectName: modelData.name
                    width: list.width
                    height: index === 0 ? 51 : 50
                    Rectangle {
                        id: picture
                        x: 14
                        y: (50 - height) / 2
                        width: 37
                        height: 37
                        radius: 4
                        color: headerRow.modelData.tint
                        Icon {
                            anchors.centerIn: parent
                            name: headerRow.modelData.image
                            size: 24
                        }
                    }
                    TextLabel {
                        x: picture.x + picture.width + 10
                        y: (50 - height) / 2
                        text: headerRow.modelData.title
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
                    Rectangle {
                        objectName: "newFriendsBadge"
                        visible: headerRow.index === 0 && root.controller.badgeVisible
                        x: 40
                        y: 2
                        width: Math.max(16, badgeLabel.implicitWidth + 8)
                        height: 16
                        radius: 8
                        color: Theme.badge
                        TextLabel {
                            id: badgeLabel
                            objectName: "newFriendsBadgeText"
                            anchors.centerIn: parent
                            text: root.controller.badgeText
                            color: Theme.white
                            font: Fonts.system(12)
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: headerRow.index === 0 ? root.controller.clickNewFriendsAction()
                                                         : root.controller.clickGroupChatAtion()
                    }
                }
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
            width: ListView.view.width
            height: 50

            SwipeActionRow {
                id: cell
                objectName: "contactRow"
                anchors.fill: parent
                onSwipeStarted: cell.actions = root.controller.swipeActions(rowItem.index).map(a => ({
                    kind: a.kind, title: a.title, color: Theme.chevron }))
                onActionTriggered: root.controller.commitSwipe(rowItem.index)
                onTapped: root.controller.selectRow(rowItem.index)

                ContactTNewTableCell {
                    width: cell.width
                    height: 50
                    name: rowItem.model.name
                    avatar: rowItem.model.avatar
                    online: rowItem.model.online
                }
            }
            // The avatar's tap, above the row's swipe area; it moves with the row.
            MouseArea {
                objectName: "contactAvatarTap"
                x: cell.front.x + 14
                y: 6
                width: 37
                height: 37
                onClicked: root.controller.tapAvatar(rowItem.index)
            }
        }

        footer: Rectangle {
            width: list.width
            height: 20
            color: Theme.white
            Rectangle {
                anchors.fill: parent
                color: Theme.contacts.sectionBackground
                visible: root.controller.countVisible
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
    }

    // The empty hint lies on the list, under the header rows.
    Rectangle {
        objectName: "contactsEmptyHint"
        visible: root.controller.emptyHintVisible
        anchors { left: list.left; right: list.right }
        y: strip.height + (root.controller.forwardMode ? 40 : 141)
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
        MouseArea {
            objectName: "contactsEmptyHintArea"
            anchors.fill: parent
            onClicked: root.controller.fingerTappedLayoutTableEmptyHint()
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
                objectName: "sectionIndexLetter"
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

    PopupMenu {
        objectName: "contactsMenu"
        anchors.fill: parent
        open: root.controller.menuOpen
        entries: root.controller.menuItems
        onChosen: (index) => root.controller.chooseMenuItem(index + 1)
        onClosed: root.controller.closeMenu()
    }

    PictureSendCard {
        objectName: "forwardCard"
        anchors.fill: parent
        open: root.controller.cardOpen
        image: root.controller.cardImage
        onCancel: root.controller.cancelClick()
        onSend: root.controller.sendClick()
        onClosed: root.controller.cancelClick()
    }

    ActionSheet {
        objectName: "deleteFriendSheet"
        anchors.fill: parent
        open: root.controller.deleteSheetOpen
        title: root.controller.deleteSheetTitle
        actions: [{ title: Tr.tr("确认删除好友"), destructive: true }]
        onChosen: root.controller.confirmDeleteFriend()
        onCancelled: root.controller.cancelDeleteFriend()
    }
}
