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

        delegate: SwipeActionRow {
            id: cell
            objectName: "conversationCell"
            required property int index
            required property var model
            width: ListView.view.width
            height: 68
            // The actions are asked for when a swipe starts; their colours are Theme names.
            onSwipeStarted: {
                if (!root.controller) return
                cell.actions = root.controller.swipeActions(cell.index).map(a => ({
                    kind: a.kind, title: a.title, color: Theme.messages[a.tint] }))
            }
            onActionTriggered: (kind) => { if (root.controller) root.controller.performSwipeAction(cell.index, parseInt(kind)) }
            onTapped: if (root.controller) root.controller.selectRow(cell.index)

            ConversationRow {
                width: cell.width
                title: cell.model.title
                messagePrefix: cell.model.messagePrefix
                messageText: cell.model.messageText
                timeText: cell.model.timeText
                badgeVisible: cell.model.badgeVisible
                badgeText: cell.model.badgeText
                badgeColor: cell.model.badgeColor
                muted: cell.model.muted
                pinned: cell.model.pinned
                avatar: cell.model.avatar
                avatarImage: cell.model.avatarImage
                strangerFlagVisible: cell.model.strangerFlagVisible
                Rectangle {
                    x: 76
                    anchors.bottom: parent.bottom
                    width: parent.width - x
                    height: Theme.separatorWidth
                    color: Theme.messages.menuLine
                }
            }
        }
    }

    EmptyState {
        objectName: "emptyHintBox"
        anchors.centerIn: parent
        visible: root.controller !== null && root.controller.empty
        width: parent.width - 40
        icon: "empty_chats"
        text: root.controller ? root.controller.emptyHint : ""
    }

    // The "+" menu under the bar's "+" button: a tap outside closes it; its rows and texts follow
    // the font scale.
    PopupMenu {
        objectName: "plusMenu"
        anchors.fill: parent
        open: root.controller !== null && root.controller.menuOpen
        entries: root.controller ? root.controller.menuItems : []
        onChosen: (index) => root.controller.chooseMenuItem(index + 1)
        onClosed: root.controller.closeMenu()
    }
}
