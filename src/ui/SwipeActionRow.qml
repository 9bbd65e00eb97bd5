import QtQuick
import IMClient.UI

// A row whose trailing actions show on a left swipe (the messages tab's conversation rows): the
// row's content slides left over the actions, each `actionWidth` wide, trailing edge first.
// `actions` is a list of {kind, title, color[, image]}; a row may fill it only when a swipe
// starts (`swipeStarted`). A release past half the actions opens them, else the row closes; a tap
// on an open row closes it, on a closed one it is `tapped`. A tapped action closes the row and
// reports its kind.
//   SwipeActionRow {
//       onSwipeStarted: actions = controller.swipeActions(index)
//       onActionTriggered: (kind) => controller.performSwipeAction(index, kind)
//       onTapped: controller.selectRow(index)
//       ConversationRow { width: parent.width; ... }
//   }
Item {
    id: root
    property var actions: []
    property real actionWidth: 74
    // As far as the row may slide before its actions are known.
    property int maxActions: 4
    default property alias content: front.data
    readonly property real actionsWidth: actions.length * actionWidth
    readonly property bool open: front.x < 0
    readonly property Item front: front
    signal tapped()
    signal swipeStarted()
    signal actionTriggered(string kind)

    implicitWidth: 375
    implicitHeight: Theme.rowHeight
    clip: true

    function close() {
        front.x = 0
        root.actions = []
    }
    function openActions() {
        front.x = -root.actionsWidth
    }

    // Placed by hand, trailing edge first.
    Item {
        anchors.fill: parent
        Repeater {
            model: root.actions
            delegate: Rectangle {
                id: action
                required property var modelData
                required property int index
                objectName: "swipeAction" + modelData.kind
                x: root.width - (index + 1) * root.actionWidth
                width: root.actionWidth
                height: root.height
                color: modelData.color !== undefined ? modelData.color : Theme.danger
                Column {
                    anchors.centerIn: parent
                    spacing: 2
                    Icon {
                        visible: action.modelData.image !== undefined
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: action.modelData.image !== undefined ? action.modelData.image : ""
                        color: Theme.kit.menuText
                        size: 22
                    }
                    TextLabel {
                        anchors.horizontalCenter: parent.horizontalCenter
                        color: Theme.kit.menuText
                        font: Fonts.system(14)
                        text: action.modelData.title
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        // Closing destroys this button: take the row and the kind first.
                        const row = root
                        const kind = String(action.modelData.kind)
                        row.close()
                        row.actionTriggered(kind)
                    }
                }
            }
        }
    }

    Item {
        id: front
        objectName: "swipeFront"
        width: root.width
        height: root.height
        Behavior on x { enabled: UiSettings.animations && !swipeArea.drag.active; NumberAnimation { duration: 150 } }
    }

    MouseArea {
        id: swipeArea
        objectName: "swipeArea"
        anchors.fill: front
        drag.target: front
        drag.axis: Drag.XAxis
        drag.minimumX: root.actions.length > 0 ? -root.actionsWidth : -root.maxActions * root.actionWidth
        drag.maximumX: 0
        onPositionChanged: {
            if (drag.active && root.actions.length === 0)
                root.swipeStarted()
        }
        onReleased: {
            if (root.actions.length > 0 && front.x < -root.actionsWidth / 2)
                root.openActions()
            else if (front.x < 0)
                root.close()
        }
        onClicked: {
            if (front.x < 0)
                root.close()
            else
                root.tapped()
        }
    }
}
