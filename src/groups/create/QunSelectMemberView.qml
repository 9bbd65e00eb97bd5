import QtQuick
import IMClient.UI
import IMClient.Contacts

// The create-group picker: the strip of picked friends beside the search field in a white bar,
// the friends in letter sections with check marks and an index at the side, the "完成" button in
// the bottom bar, and the prompt that names the group.
Rectangle {
    id: root
    required property var controller
    color: Theme.groups.pickerBackground

    Rectangle {
        id: topBar
        width: root.width
        height: 51
        color: Theme.white

        ListView {
            id: strip
            objectName: "pickedStrip"
            x: 0
            y: 0
            width: root.controller.stripWidth
            height: 50
            orientation: ListView.Horizontal
            spacing: 10
            leftMargin: 14
            clip: true
            model: root.controller.picked
            delegate: MemberAvatarCollectionCell {
                required property string uid
                required avatar
                onTapped: root.controller.unpickFromStrip(uid)
            }
        }
        Rectangle {
            id: searchBox
            x: strip.width
            y: 7
            width: topBar.width - x - 7
            height: 34
            radius: 4
            color: Theme.white
            clip: true
            TextInput {
                id: searchInput
                objectName: "searchField"
                x: 8
                width: parent.width - 16
                height: parent.height
                verticalAlignment: TextInput.AlignVCenter
                font: Fonts.system(15)
                color: Theme.text
                clip: true
                text: root.controller.searchText
                onTextEdited: root.controller.searchText = text
            }
            TextLabel {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: searchInput.text.length === 0 && !searchInput.inputMethodComposing
                text: Tr.tr("搜索好友")
                color: Theme.groups.placeholder
                font: Fonts.system(15)
            }
        }
        Rectangle {
            width: parent.width
            height: 0.5
            anchors.bottom: parent.bottom
            color: Theme.groups.line
        }
    }

    ListView {
        id: list
        objectName: "friendList"
        y: topBar.height
        width: root.width
        height: root.height - topBar.height - 47
        clip: true
        model: root.controller.friends
        section.property: "letter"
        section.delegate: Rectangle {
            required property string section
            width: list.width
            height: 30
            color: Theme.groups.sectionBackground
            TextLabel {
                x: 28
                width: 100
                height: 29
                verticalAlignment: Text.AlignVCenter
                text: parent.section
                color: Theme.groups.sectionTitle
                font: Fonts.system(13)
            }
            Rectangle {
                y: 29.5
                width: parent.width
                height: 0.5
                color: Theme.groups.line
            }
        }
        delegate: ContactMsgTableCell {
            id: row
            objectName: "friendRow"
            required property string uid
            required name
            required avatar
            required selected
            width: list.width
            onClicked: {
                searchInput.focus = false
                root.controller.selectFriend(row.uid)
            }
            onAvatarClicked: root.controller.openFriendInfo(row.uid)
        }
    }

    // The section letters at the side.
    Column {
        objectName: "sectionIndex"
        anchors.right: parent.right
        anchors.rightMargin: 1
        anchors.verticalCenter: list.verticalCenter
        Repeater {
            model: root.controller.indexes
            delegate: TextLabel {
                required property string modelData
                width: 12
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                color: Theme.groups.sectionTitle
                font: Fonts.system(11)
            }
        }
    }

    Rectangle {
        id: bottomBar
        y: list.y + list.height
        width: root.width
        height: root.height - y
        color: Theme.groups.pickerBackground
        TextButton {
            objectName: "doneBtn"
            anchors.right: parent.right
            anchors.rightMargin: 11
            y: 12
            width: Math.max(82, label.implicitWidth + 16)
            height: 30
            radius: 4
            color: Theme.brand
            title: root.controller.doneTitle
            titleColor: Theme.white
            fontSize: 15
            bold: true
            onClicked: root.controller.done()
        }
    }

    // The name prompt.
    Rectangle {
        objectName: "namePrompt"
        anchors.fill: parent
        visible: root.controller.namePromptOpen
        color: Theme.alert.systemScrim
        onVisibleChanged: if (visible) { nameInput.text = ""; nameInput.forceActiveFocus() }
        MouseArea { anchors.fill: parent }
        Rectangle {
            width: 270
            height: promptColumn.height
            anchors.centerIn: parent
            radius: 13
            color: Theme.alert.systemBox
            Column {
                id: promptColumn
                width: parent.width
                Item { width: 1; height: 18 }
                TextLabel {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: Tr.tr("设置群名")
                    color: Theme.alert.title
                    font: Fonts.bold(17)
                }
                Item { width: 1; height: 4 }
                TextLabel {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: Tr.tr("请输入群名:")
                    color: Theme.alert.title
                    font: Fonts.system(13)
                }
                Item { width: 1; height: 12 }
                Rectangle {
                    x: 16
                    width: parent.width - 32
                    height: 30
                    border.width: 1
                    border.color: Theme.groups.line
                    color: Theme.white
                    TextInput {
                        id: nameInput
                        objectName: "nameField"
                        x: 6
                        width: parent.width - 12
                        height: parent.height
                        verticalAlignment: TextInput.AlignVCenter
                        font: Fonts.system(13)
                        color: Theme.text
                        clip: true
                    }
                }
                Item { width: 1; height: 16 }
                Rectangle { width: parent.width; height: 1; color: Theme.alert.systemLine }
                Row {
                    width: parent.width
                    height: 44
                    TextButton {
                        objectName: "nameCancel"
                        width: parent.width / 2
                        height: 44
                        title: Tr.tr("取消")
                        titleColor: Theme.systemBlue
                        fontSize: 17
                        onClicked: root.controller.cancelName()
                    }
                    Rectangle { width: 1; height: 44; color: Theme.alert.systemLine }
                    TextButton {
                        objectName: "nameConfirm"
                        width: parent.width / 2 - 1
                        height: 44
                        title: Tr.tr("确定")
                        titleColor: Theme.systemBlue
                        fontSize: 17
                        bold: true
                        onClicked: root.controller.confirmName(nameInput.text)
                    }
                }
            }
        }
    }
}
