import QtQuick
import IMClient.UI
import IMClient.Shell

// The messages tab: the no-network banner over the conversation list (or the empty hint), the
// "+" menu and the rows' swipe actions. The "+" and search buttons are the screen's bar buttons.
Rectangle {
    id: root
    property MessageViewController controller
    color: "#FFFFFF"

    Rectangle {
        id: banner
        objectName: "netbadHint"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        visible: root.controller !== null && root.controller.netbadVisible
        height: root.controller ? root.controller.netbadHeight : 0
        clip: true
        color: "#FFF1EF"
        Rectangle {
            id: bannerIcon
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            radius: 11
            color: "#FF3720"
            TextLabel {
                anchors.centerIn: parent
                color: "white"
                font: Fonts.bold(14)
                text: "!"
            }
        }
        TextLabel {
            objectName: "netbadHintText"
            x: bannerIcon.x + bannerIcon.width + 10
            width: parent.width - x - 10
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: "#FF3720"
            font: Fonts.system(14)
            text: root.controller ? root.controller.netbadHint : ""
        }
    }

    ListView {
        id: list
        objectName: "conversationList"
        anchors.top: banner.visible ? banner.bottom : parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: root.controller !== null && !root.controller.empty
        clip: true
        model: root.controller ? root.controller.conversations : null
        onMovementStarted: if (root.controller) root.controller.tableDidScroll()

        delegate: Item {
            id: cell
            objectName: "conversationCell"
            width: ListView.view.width
            height: 68
            clip: true
            readonly property int row: index
            property var actions: []
            readonly property real actionsWidth: cell.actions.length * 74

            function closeSwipe() {
                swipeRow.x = 0
                cell.actions = []
            }

            // Trailing edge first.
            Row {
                anchors.right: parent.right
                height: parent.height
                layoutDirection: Qt.RightToLeft
                Repeater {
                    model: cell.actions
                    delegate: Rectangle {
                        required property var modelData
                        objectName: "swipeAction" + modelData.kind
                        width: 74
                        height: cell.height
                        color: modelData.color
                        TextLabel {
                            anchors.centerIn: parent
                            color: "white"
                            font: Fonts.system(14)
                            text: modelData.title
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                // Closing the swipe destroys this button: take what the call needs first.
                                const controller = root.controller
                                const kind = modelData.kind
                                const at = cell.row
                                cell.closeSwipe()
                                if (controller) controller.performSwipeAction(at, kind)
                            }
                        }
                    }
                }
            }

            ConversationRow {
                id: swipeRow
                width: cell.width
                title: model.title
                messagePrefix: model.messagePrefix
                messageText: model.messageText
                timeText: model.timeText
                badgeVisible: model.badgeVisible
                badgeText: model.badgeText
                badgeColor: model.badgeColor
                muted: model.muted
                pinned: model.pinned
                avatar: model.avatar
                strangerFlagVisible: model.strangerFlagVisible
            }
            Rectangle {
                x: 76
                anchors.bottom: parent.bottom
                width: parent.width - x
                height: 1
                color: "#E8EAEE"
            }

            MouseArea {
                anchors.fill: swipeRow
                drag.target: swipeRow
                drag.axis: Drag.XAxis
                // Until the actions are known, as far as four of them.
                drag.minimumX: cell.actions.length > 0 ? -cell.actionsWidth : -296
                drag.maximumX: 0
                onPositionChanged: {
                    if (drag.active && cell.actions.length === 0 && root.controller)
                        cell.actions = root.controller.swipeActions(cell.row)
                }
                onReleased: {
                    if (swipeRow.x < -cell.actionsWidth / 2)
                        swipeRow.x = -cell.actionsWidth
                    else if (swipeRow.x < 0)
                        cell.closeSwipe()
                }
                onClicked: {
                    if (swipeRow.x < 0)
                        cell.closeSwipe()
                    else if (root.controller)
                        root.controller.selectRow(cell.row)
                }
            }
        }
    }

    Rectangle {
        objectName: "emptyHintBox"
        anchors.centerIn: parent
        visible: root.controller !== null && root.controller.empty
        width: parent.width
        height: 181
        color: "#FFFFFF"
        Rectangle {
            id: noChat
            anchors.horizontalCenter: parent.horizontalCenter
            width: 99
            height: 99
            radius: 49.5
            color: "#F0F1F3"
        }
        TextLabel {
            objectName: "emptyHint"
            anchors.top: noChat.bottom
            anchors.topMargin: 25
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            color: "#A5A7A5"
            font: Fonts.system(16)
            text: root.controller ? root.controller.emptyHint : ""
        }
    }

    // The "+" menu: a tap outside closes it.
    MouseArea {
        objectName: "plusMenuShade"
        anchors.fill: parent
        z: 20
        visible: root.controller !== null && root.controller.menuOpen
        onClicked: root.controller.closeMenu()
    }
    Rectangle {
        objectName: "plusMenu"
        z: 21
        visible: root.controller !== null && root.controller.menuOpen
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 4
        width: 150
        height: menuColumn.height
        radius: 4
        color: "#4C4C4C"
        Column {
            id: menuColumn
            width: parent.width
            Repeater {
                model: root.controller ? root.controller.menuItems : []
                delegate: Item {
                    required property var modelData
                    required property int index
                    objectName: "plusMenuItem" + (index + 1)
                    width: menuColumn.width
                    height: 44
                    TextLabel {
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        color: "white"
                        font: Fonts.system(15)
                        text: modelData.title
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.controller.chooseMenuItem(index + 1)
                    }
                }
            }
        }
    }
}
