import QtQuick
import IMClient.UI
import IMClient.Shell

// The messages tab: the no-network banner over the conversation list (or the empty hint), the
// "+" menu and the rows' swipe actions. The "+" and search buttons are the screen's bar buttons.
Rectangle {
    id: root
    required property MessageViewController controller
    color: Theme.white

    Rectangle {
        id: banner
        objectName: "netbadHint"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        visible: root.controller !== null && root.controller.netbadVisible
        height: root.controller ? root.controller.netbadHeight : 0
        clip: true
        color: Theme.messages.banner
        Icon {
            id: bannerIcon
            objectName: "netbadHintIcon"
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            size: 22
            name: "no_network"
        }
        TextLabel {
            objectName: "netbadHintText"
            x: bannerIcon.x + bannerIcon.width + 10
            width: parent.width - x - 10
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: Theme.messages.bannerText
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
                        color: Theme.messages[modelData.tint]
                        TextLabel {
                            anchors.centerIn: parent
                            color: Theme.white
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
                avatarImage: model.avatarImage
                strangerFlagVisible: model.strangerFlagVisible
            }
            Rectangle {
                x: 76
                anchors.bottom: parent.bottom
                width: parent.width - x
                height: Theme.separatorWidth
                color: Theme.messages.menuLine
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

    Item {
        objectName: "emptyHintBox"
        anchors.centerIn: parent
        visible: root.controller !== null && root.controller.empty
        width: parent.width
        height: 181
        Rectangle {
            id: noChat
            objectName: "emptyHintPicture"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 99
            height: 99
            radius: 49.5
            color: Theme.messages.searchBackground
            Icon {
                anchors.centerIn: parent
                size: 56
                name: "empty_chats"
            }
        }
        TextLabel {
            objectName: "emptyHint"
            anchors.top: noChat.bottom
            anchors.topMargin: 25
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            color: Theme.messages.emptyText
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
    // Its rows and texts grow with the font scale; it is as wide as its widest row.
    Rectangle {
        id: plusMenu
        objectName: "plusMenu"
        readonly property real rowHeight: Math.round(44 * Fonts.scale)
        readonly property real iconSize: Math.round(20 * Fonts.scale)
        property real widest: 0
        z: 21
        visible: root.controller !== null && root.controller.menuOpen
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 4
        width: Math.min(root.width - 16, Math.max(Math.round(150 * Fonts.scale), plusMenu.widest))
        height: menuColumn.height
        radius: 4
        color: Theme.messages.menu
        Column {
            id: menuColumn
            width: parent.width
            Repeater {
                model: root.controller ? root.controller.menuItems : []
                delegate: Rectangle {
                    id: menuRow
                    required property var modelData
                    required property int index
                    objectName: "plusMenuItem" + (index + 1)
                    width: menuColumn.width
                    height: plusMenu.rowHeight
                    radius: plusMenu.radius
                    color: rowArea.pressed ? Theme.messages.menuPressed : "transparent"
                    readonly property real contentWidth: menuIcon.x + menuIcon.width + 12 + menuText.implicitWidth + 16
                    onContentWidthChanged: plusMenu.widest = Math.max(plusMenu.widest, menuRow.contentWidth)
                    Component.onCompleted: plusMenu.widest = Math.max(plusMenu.widest, menuRow.contentWidth)
                    Icon {
                        id: menuIcon
                        objectName: "plusMenuIcon" + (menuRow.index + 1)
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        size: plusMenu.iconSize
                        name: menuRow.modelData.image
                    }
                    TextLabel {
                        id: menuText
                        objectName: "plusMenuText" + (menuRow.index + 1)
                        x: menuIcon.x + menuIcon.width + 12
                        anchors.verticalCenter: parent.verticalCenter
                        color: Theme.white
                        font: Fonts.system(15)
                        text: menuRow.modelData.title
                    }
                    Rectangle {
                        visible: menuRow.index > 0
                        x: menuText.x
                        width: parent.width - x
                        height: Theme.separatorWidth
                        color: Theme.messages.menuPressed
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        onClicked: root.controller.chooseMenuItem(menuRow.index + 1)
                    }
                }
            }
        }
    }
}
