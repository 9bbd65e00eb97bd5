import QtQuick
import IMClient.UI
import IMClient.Chat

// The input bar: voice toggle, composer (or the hold-to-talk button over it), emoji toggle, more
// button and, while text is typed, the send button over the more button. Frames come from the
// content view; presses go to the toolbar.
Rectangle {
    id: root
    required property ChatInputToolbar toolbar
    readonly property ChatToolbarContentView content: toolbar.contentView
    readonly property var frames: content.frames(width, height, content.sendButtonVisible)

    implicitHeight: toolbar.preferredDefaultHeight
    color: Theme.input.bar

    component BarButton: Item {
        id: button
        property string icon
        signal pressed
        Icon {
            anchors.fill: parent
            size: parent.width
            name: button.icon
        }
        MouseArea {
            anchors.fill: parent
            onClicked: button.pressed()
        }
    }

    BarButton {
        objectName: "voiceToggle"
        x: root.frames.voiceToggle.x
        y: root.frames.voiceToggle.y
        width: root.frames.voiceToggle.width
        height: root.frames.voiceToggle.height
        icon: root.content.voiceSelected ? "chat_keyboard_normal" : "chat_voice_normal"
        onPressed: root.toolbar.leftBarButtonPressed()
    }

    ComposerTextArea {
        objectName: "composer"
        composer: root.content.textView
        x: root.frames.composer.x
        y: root.frames.composer.y
        width: root.frames.composer.width
        height: root.frames.composer.height
    }

    Rectangle {
        id: holdDown
        objectName: "holdDownButton"
        visible: root.content.holdDownVisible
        x: root.frames.holdDown.x
        y: root.frames.holdDown.y
        width: root.frames.holdDown.width
        height: root.frames.holdDown.height
        radius: 4
        clip: true
        border.width: 0.5
        border.color: Theme.input.holdDownBorder
        color: root.content.recordingFree ? Theme.input.holdDown : Theme.input.holdDownPressed

        TextLabel {
            objectName: "holdDownTitle"
            anchors.centerIn: parent
            text: root.content.recordingFree ? Tr.tr("按住 说话") : Tr.tr("松开 结束")
            color: Theme.input.holdDownText
            font: Fonts.system(14)
        }
        MouseArea {
            id: hold
            objectName: "holdDownArea"
            anchors.fill: parent
            property bool inside: true
            function within(mouse) {
                return mouse.x >= 0 && mouse.y >= 0 && mouse.x < width && mouse.y < height
            }
            onPressed: {
                inside = true
                root.toolbar.holdDownButtonTouchDown()
            }
            onPositionChanged: (mouse) => {
                const now = within(mouse)
                if (now === inside)
                    return
                inside = now
                if (now)
                    root.toolbar.holdDownDragInside()
                else
                    root.toolbar.holdDownDragOutside()
            }
            onReleased: (mouse) => {
                if (within(mouse))
                    root.toolbar.holdDownButtonTouchUpInside()
                else
                    root.toolbar.holdDownButtonTouchUpOutside()
            }
        }
    }

    BarButton {
        objectName: "emojiToggle"
        x: root.frames.emojiToggle.x
        y: root.frames.emojiToggle.y
        width: root.frames.emojiToggle.width
        height: root.frames.emojiToggle.height
        icon: root.content.emojiSelected ? "chat_keyboard_normal" : "im_input_expression_normal"
        onPressed: root.toolbar.leftBarButton2Pressed()
    }

    BarButton {
        objectName: "moreButton"
        x: root.frames.moreButton.x
        y: root.frames.moreButton.y
        width: root.frames.moreButton.width
        height: root.frames.moreButton.height
        icon: "im_input_more"
        onPressed: root.toolbar.rightBarButtonPressed()
    }

    Rectangle {
        objectName: "sendButton"
        visible: root.content.sendButtonVisible
        x: root.frames.sendButton.x
        y: root.frames.sendButton.y
        width: root.frames.sendButton.width
        height: root.frames.sendButton.height
        radius: 5
        clip: true
        color: Theme.input.send
        TextLabel {
            anchors.centerIn: parent
            text: Tr.tr("发送")
            color: Theme.input.sendText
            font: Fonts.system(15)
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.toolbar.sendMessage()
        }
    }
}
