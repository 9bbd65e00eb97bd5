import QtQuick
import QtQuick.Controls
import IMClient.UI
import IMClient.Chat

// The message list: one cell per row of a MessageListModel, oldest at the top. It stays at the
// bottom while its content grows when it was at the bottom, and a pull (or wheel) past the top
// asks the model for older messages.
ListView {
    id: list
    required property MessageListModel listModel
    property real lineSpacing: 15
    objectName: "messageList"
    model: listModel
    spacing: lineSpacing
    clip: true
    // Cells that leave the view wait in a pool and come back for the next rows shown.
    reuseItems: true
    boundsBehavior: Flickable.DragOverBounds
    header: Item { height: 10 }
    footer: Item { height: 10 }
    onWidthChanged: listModel.viewWidth = width

    property real lastContentHeight: 0
    onContentHeightChanged: {
        const offset = listModel.keepAtBottomOffset(lastContentHeight, contentHeight, height, contentY - originY)
        lastContentHeight = contentHeight
        if (offset !== contentY - originY) contentY = originY + offset
    }
    onContentYChanged: if (dragging) refreshArrow.opacity = listModel.pulled(originY - contentY)
    onDraggingChanged: if (!dragging) listModel.released()
    WheelHandler {
        onWheel: event => listModel.wheelAtTop(event.angleDelta.y / 8, list.atYBeginning)
    }

    delegate: Loader {
        id: rowLoader
        required property int index
        required property var model
        width: ListView.view.width - 16
        x: 8
        sourceComponent: model.kind === "notice" ? noticeCell : messageCell
        Component {
            id: messageCell
            MessageCell {
                index: rowLoader.index
                model: rowLoader.model
                listModel: list.listModel
            }
        }
        Component {
            id: noticeCell
            SystemNoticeCell {
                index: rowLoader.index
                model: rowLoader.model
            }
        }
    }

    // The pull-down header: only the arrow and the spinner, no texts.
    Icon {
        id: refreshArrow
        objectName: "refreshArrow"
        parent: list
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        name: "chat_pull_arrow"
        size: 22
        opacity: 0
        visible: opacity > 0 && !list.listModel.refreshing
    }
    BusyIndicator {
        objectName: "refreshSpinner"
        parent: list
        width: 26
        height: 26
        running: visible
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        visible: list.listModel.refreshing
    }
}
