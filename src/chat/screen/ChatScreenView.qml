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

    onWidthChanged: controller.setViewSize(width, height)
    onHeightChanged: controller.setViewSize(width, height)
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
        onAtYEndChanged: root.controller.setListAtBottom(atYEnd)
    }
    // A tap anywhere on the list (the cells still get theirs) closes the keyboard and the panels.
    Item {
        anchors.fill: list
        z: 1
        TapHandler {
            objectName: "listTap"
            gesturePolicy: TapHandler.DragThreshold
            onTapped: root.controller.fingerTapped()
        }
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

    Loader {
        anchors.fill: parent
        active: root.controller.hud !== null
        sourceComponent: VoiceRecordHUDView {
            controller: root.controller.hud
        }
    }
}
