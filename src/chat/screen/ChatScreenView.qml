import QtQuick
import IMClient.UI
import IMClient.Chat

// A chat screen: the notice strip, the message list, the unread-count button, the reply bar, the
// input bar resting B above the bottom (raised by the toolbar constant), the bottom box with the
// emoji or the more panel, and the recording overlay. Geometry and state come from the controller.
Rectangle {
    id: root
    required property ChatViewController controller
    color: Theme.chatScreen.background

    // The controller may go first when the screen is taken down.
    onWidthChanged: if (controller) controller.setViewSize(width, height)
    onHeightChanged: if (controller) controller.setViewSize(width, height)
    Component.onCompleted: {
        controller.setViewSize(width, height)
        controller.attachView(root)
    }

    Rectangle {
        id: noticeBar
        objectName: "topNotice"
        anchors { top: parent.top; left: parent.left; right: parent.right }
        visible: root.controller.topNotice !== ""
        height: visible ? 36 : 0
        color: Theme.chatScreen.noticeBar
        TextLabel {
            anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
            verticalAlignment: Text.AlignVCenter
            text: root.controller.topNotice
            font: Fonts.system(13)
            color: Theme.chatScreen.noticeText
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.chatScreen.noticeLine
        }
    }

    MessageListView {
        id: list
        anchors {
            top: noticeBar.bottom
            left: parent.left
            right: parent.right
            bottom: root.controller.replyShown ? replyBar.top : bar.top
        }
        listModel: root.controller.listModel
        // The list's position for the bottom test (the list is laid out above the bar: no insets).
        function reportPosition() {
            if (root.controller) root.controller.listMoved(height, contentHeight, contentY - originY, 0, 0)
        }
        onContentYChanged: reportPosition()
        onContentHeightChanged: reportPosition()
        onHeightChanged: reportPosition()
        // The day label: from the start of a drag until the list comes to rest.
        onDragStarted: if (root.controller) root.controller.scrollViewWillBeginDragging(root.visibleRows()[0])
        onMovementEnded: if (root.controller) root.controller.scrollViewDidEndScroll()
        // A tap anywhere on the list closes the keyboard and the panels; the cells, drawn above,
        // still get theirs first (a handler of the list does not take their taps away).
        TapHandler {
            objectName: "listTap"
            gesturePolicy: TapHandler.DragThreshold
            onTapped: root.controller.fingerTapped()
        }
    }
    // The rows in view, reported as the list moves (read receipts; the menu goes).
    function visibleRows() {
        let first = -1
        let last = -1
        const x = list.width / 2
        for (let y = list.contentY; y < list.contentY + list.height && first < 0; y += 8) first = list.indexAt(x, y)
        for (let y = list.contentY + list.height - 1; y > list.contentY && last < 0; y -= 8) last = list.indexAt(x, y)
        return [first, last]
    }
    Connections {
        target: list
        function onContentYChanged() {
            if (!root.controller) return
            const rows = root.visibleRows()
            if (list.count > 0 && rows[0] >= 0 && rows[1] >= 0) root.controller.scrollViewDidScroll(rows[0], rows[1])
            else root.controller.hideMenu()
        }
        function onCountChanged() { rowsLater.restart() }
    }
    // After the list has laid out its changed rows.
    Timer {
        id: rowsLater
        interval: 0
        onTriggered: {
            if (!root.controller) return
            const rows = root.visibleRows()
            if (list.count > 0 && rows[0] >= 0 && rows[1] >= 0) root.controller.rowsInView(rows[0], rows[1])
        }
    }
    function findNamed(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = root.findNamed(item.children[i], name)
            if (found) return found
        }
        return null
    }

    Connections {
        target: root.controller
        function onScrollToBottomRequested(animated) {
            list.positionViewAtEnd()
        }
        function onScrollToRowRequested(row, atTop, animated) {
            list.positionViewAtIndex(row, atTop ? ListView.Beginning : ListView.End)
        }
    }

    // The day of the first row in view, while the list is dragged.
    Rectangle {
        id: dateLabel
        objectName: "dateLabel"
        z: 3
        anchors.horizontalCenter: parent.horizontalCenter
        y: list.y + 35
        width: Math.max(60, dateText.implicitWidth + 16)
        height: 14
        radius: 7
        color: Theme.chatScreen.dateLabel
        opacity: root.controller.dateLabelShown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: !root.controller.dateLabelShown && UiSettings.animations
            NumberAnimation { duration: 400 }
        }
        TextLabel {
            id: dateText
            anchors.centerIn: parent
            text: root.controller.dateLabelText
            font: Fonts.system(10)
            color: Theme.chatScreen.dateLabelText
        }
    }

    Rectangle {
        id: unreadButton
        objectName: "unreadCountButton"
        z: 2
        visible: root.controller.unreadButtonShown
        width: 44
        height: 44
        radius: 22
        anchors { right: parent.right; rightMargin: 8; bottom: bar.top; bottomMargin: 8 }
        color: Theme.chatScreen.unreadButton
        border.color: Theme.chatScreen.unreadShadow
        TextLabel {
            anchors.centerIn: parent
            text: root.controller.unreadButtonTitle
            font: Fonts.system(18)
            color: Theme.chatScreen.unreadText
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.controller.tapUnreadCountBtn()
        }
    }

    ChatReplyBarView {
        id: replyBar
        objectName: "replyBar"
        visible: root.controller.replyShown
        anchors { left: parent.left; right: parent.right; bottom: bar.top }
        height: root.controller.replyViewHeight
        reply: root.controller.replyView
    }

    ChatInputToolbarView {
        id: bar
        objectName: "inputToolbar"
        anchors {
            left: parent.left
            right: parent.right
            bottom: parent.bottom
            bottomMargin: root.controller.bottomMargin + root.controller.toolbarConstant
        }
        height: root.controller.toolbarHeight
        toolbar: root.controller.inputToolbar
    }

    Rectangle {
        id: bottomBox
        objectName: "bottomBox"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        visible: root.controller.bottomBoxVisible && height > 0
        color: Theme.chatScreen.bottomBox
        clip: true
        EmojiPanelView {
            objectName: "emojiPanel"
            visible: root.controller.bottomBoxState === 2
            width: parent.width
            height: root.controller.panelHeight
            panel: root.controller.emojiView
        }
        MoreMenuPanelView {
            objectName: "morePanel"
            visible: root.controller.bottomBoxState === 3
            width: parent.width
            height: root.controller.panelHeight
            panel: root.controller.moreView
        }
    }

    // While a recording runs the screen takes no touches but the held button's.
    MouseArea {
        anchors.fill: parent
        visible: !root.controller.touchesEnabled
        preventStealing: true
    }

    MessageMenuPopup {
        id: messageMenu
        objectName: "messageMenuPopup"
        anchors.fill: parent
        open: root.controller.menuShown
        entries: root.controller.menuEntries
        topLimit: list.y
        bottomLimit: list.y + list.height
        target: open ? root.findNamed(list.itemAtIndex(root.controller.menuRow), "bubble") : null
        onChosen: index => root.controller.chooseMenuEntry(index)
        onClosed: root.controller.hideMenu()
    }

    // A short toast in the middle of the view.
    Rectangle {
        objectName: "screenToast"
        z: 40
        visible: root.controller.screenToast !== ""
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, toastText.implicitWidth + 40)
        height: toastText.implicitHeight + 24
        radius: 8
        color: Theme.kit.menu
        TextLabel {
            id: toastText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 40)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.kit.menuText
            font: Fonts.system(15)
            text: root.controller.screenToast
        }
    }

    Loader {
        anchors.fill: parent
        active: root.controller.hud !== null
        sourceComponent: VoiceRecordHUDView {
            controller: root.controller.hud
        }
    }
}
