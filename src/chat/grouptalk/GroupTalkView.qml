import QtQuick
import IMClient.UI
import IMClient.Chat

// The group chat: the chat base's view, with the group's notice line over the room the chat screen
// keeps above its list, the mute cover over the composer, the slow mode's countdown over the input
// bar's buttons, and the provider of the web-menu pictures the more panel shows.
Item {
    id: root
    required property var controller

    Component.onCompleted: controller.attachMenuIcons(root)

    Loader {
        id: talk
        objectName: "groupTalkView"
        anchors.fill: parent
        Component.onCompleted: setSource(Qt.resolvedUrl("TalkView.qml"), { controller: root.controller })
    }

    GroupNoticeBar {
        objectName: "groupNoticeBar"
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: 36
        visible: root.controller.noticeVisible
        text: root.controller.noticeText
        marquee: root.controller.noticeMarquee
        moving: root.controller.noticeMoving
    }

    // Over the input bar, placed as the chat screen places it.
    Item {
        id: bar
        objectName: "groupInputOverlay"
        readonly property var content: root.controller.inputToolbar.contentView
        readonly property var frames: content.frames(width, height, content.sendButtonVisible)
        readonly property bool waiting: root.controller.slowWaiting
        anchors {
            left: parent.left
            right: parent.right
            bottom: parent.bottom
            bottomMargin: root.controller.bottomMargin + root.controller.toolbarConstant
        }
        height: root.controller.toolbarHeight
        z: 5

        // Waiting: the voice, emoji and more buttons dimmed to half and deaf.
        Repeater {
            model: ["voiceToggle", "emojiToggle", "moreButton"]
            delegate: Rectangle {
                required property string modelData
                objectName: "slowDim_" + modelData
                visible: bar.waiting
                x: bar.frames[modelData].x
                y: bar.frames[modelData].y
                width: bar.frames[modelData].width
                height: bar.frames[modelData].height
                color: Theme.input.bar
                opacity: 0.5
                MouseArea { anchors.fill: parent }
            }
        }
        // Waiting: no hold-to-talk button.
        Rectangle {
            objectName: "slowHoldDownCover"
            visible: bar.waiting && bar.content.holdDownVisible
            x: bar.frames.holdDown.x
            y: bar.frames.holdDown.y
            width: bar.frames.holdDown.width
            height: bar.frames.holdDown.height
            color: Theme.input.bar
            MouseArea { anchors.fill: parent }
        }
        // Waiting: the send button counts down; a press tells the remainder and sends nothing.
        Rectangle {
            objectName: "slowSendButton"
            visible: bar.waiting && bar.content.sendButtonVisible
            x: bar.frames.sendButton.x
            y: bar.frames.sendButton.y
            width: bar.frames.sendButton.width
            height: bar.frames.sendButton.height
            radius: 5
            clip: true
            color: Theme.groupChat.sendWaiting
            TextLabel {
                objectName: "slowSendTitle"
                anchors.centerIn: parent
                text: root.controller.slowMode.sendButtonTitle
                color: Theme.groupChat.sendWaitingText
                font: Fonts.system(15)
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.controller.slowModeSendPressed()
            }
        }

        // Muted: the whole bar takes no touches, the cover lies over the composer.
        MouseArea {
            objectName: "groupMutedBlocker"
            anchors.fill: parent
            visible: !root.controller.toolbarEnabled
        }
        GroupMuteCover {
            visible: root.controller.coverShown
            text: root.controller.coverText
            x: bar.frames.composer.x
            y: bar.frames.composer.y
            width: bar.frames.composer.width
            height: bar.frames.composer.height
        }
    }
}
