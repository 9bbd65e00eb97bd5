import QtQuick
import QtQuick.Controls
import IMClient.UI
import IMClient.Chat

// One ordinary message: date header, sender-name line, avatar, the bubble with the text or the
// media item's view, the time on its plate, the read mark, the spinner or resend button, and the
// reply preview. Every rectangle comes from the model's geometry (MessageCellLayout).
Item {
    id: cell
    required property int index
    required property var model
    required property MessageListModel listModel
    readonly property var g: model.geometry
    readonly property bool own: model.own
    objectName: "messageCell_" + model.fp
    height: model.cellHeight

    function colourOf(kind) {
        if (kind === "own") return Theme.chatList.timeOwn
        if (kind === "media") return Theme.chatList.timeMedia
        if (kind === "redPacket") return Theme.chatList.timeRedPacket
        return Theme.chatList.timeOther
    }

    // The cell's own tap recogniser: a link in the text, else avatar, bubble or cell by position.
    MouseArea {
        id: cellArea
        objectName: "cellTapArea"
        anchors.fill: parent
        pressAndHoldInterval: 1000
        onClicked: mouse => {
            if (cell.model.kind === "text" && textLoader.item) {
                const p = mapToItem(textLoader.item, mouse.x, mouse.y)
                if (p.x >= 0 && p.y >= 0 && p.x < textLoader.item.width && p.y < textLoader.item.height) {
                    const address = textLoader.item.linkAt(p.x, p.y)
                    if (address.length > 0) {
                        cell.listModel.openLink(cell.index, address)
                        return
                    }
                }
            }
            cell.listModel.tapAt(cell.index, mouse.x, mouse.y)
        }
        onPressAndHold: cell.listModel.longPressCell(cell.index)
    }

    // Date header.
    Rectangle {
        objectName: "dateHeader"
        visible: cell.model.dateText.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        y: cell.g.cellTopLabel.y + 4
        height: 17
        width: dateLabel.implicitWidth + 16
        radius: 8.5
        color: Theme.chatList.dateHeader
        TextLabel {
            id: dateLabel
            anchors.centerIn: parent
            text: cell.model.dateText
            font: Fonts.bold(12)
            color: Theme.chatList.dateHeaderText
        }
    }
    // Sender-name line (groups).
    TextLabel {
        objectName: "senderName"
        visible: cell.g.messageBubbleTopLabel.height > 0
        x: cell.own ? 0 : 60 - 20
        y: cell.g.messageBubbleTopLabel.y
        width: cell.g.messageBubbleTopLabel.width
        height: cell.g.messageBubbleTopLabel.height
        text: cell.model.nameText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: cell.own ? Text.AlignRight : Text.AlignLeft
        font: Fonts.system(12)
        color: Theme.chatList.topLabel
    }
    Avatar {
        objectName: "avatar"
        x: cell.g.avatar.x
        y: cell.g.avatar.y
        size: cell.g.avatar.width
        source: cell.model.avatar
        MouseArea {
            objectName: "avatarArea"
            anchors.fill: parent
            pressAndHoldInterval: 500
            onClicked: cell.listModel.tapAvatar(cell.index)
            onPressAndHold: cell.listModel.longPressAvatar(cell.index)
        }
    }

    // Reply preview: display only, taps fall through to the cell. Made only for a row with a reply.
    Loader {
        active: cell.model.hasReply
        sourceComponent: Item {
            Rectangle {
                objectName: "replyBar"
                x: cell.g.replyBar.x
                y: cell.g.replyBar.y
                width: cell.g.replyBar.width
                height: cell.g.replyBar.height
                color: Theme.chatList.replyBar
            }
            TextLabel {
                objectName: "replyName"
                x: cell.g.replyName.x
                y: cell.g.replyName.y
                width: cell.g.replyName.width
                height: cell.g.replyName.height
                text: cell.model.replyName
                elide: Text.ElideRight
                maximumLineCount: 1
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: cell.own ? Text.AlignRight : Text.AlignLeft
                font: Fonts.system(15)
                color: Theme.chatList.replyName
            }
            TextEdit {
                id: replyEdit
                objectName: "replyText"
                x: cell.g.replyText.x
                y: cell.g.replyText.y
                width: cell.g.replyText.width
                // Cut at its fixed height, and at a whole line within it.
                height: Math.min(cell.g.replyText.height,
                                 Math.ceil(replyDoc.revision >= 0 ? positionToRectangle(0).height : 0) + 2)
                clip: true
                enabled: false  // display only: taps go to the cell
                readOnly: true
                selectByMouse: false
                activeFocusOnPress: false
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                horizontalAlignment: cell.own ? TextEdit.AlignRight : TextEdit.AlignLeft
                color: Theme.chatList.replyText
                MessageTextDocument {
                    id: replyDoc
                    textDocument: replyEdit.textDocument
                    font: Fonts.named("Helvetica Neue", 13)
                    text: cell.model.replyText
                }
            }
        }
    }

    // The bubble.
    Item {
        id: bubble
        objectName: "bubble"
        x: cell.g.bubble.x
        y: cell.g.bubble.y
        width: cell.g.bubble.width
        height: cell.g.bubble.height

        ChatBubble {
            anchors.fill: parent
            visible: cell.model.kind === "text"
            outgoing: cell.own
        }
        Loader {
            id: textLoader
            active: cell.model.kind === "text"
            x: 14
            y: 7
            width: cell.g.textView.width - 28
            height: cell.g.textView.height - 14
            // The Loader sizes this plain item and reads its natural size, never the text's: asked
            // for that, the text would be laid out twice more, unwrapped and wrapped.
            sourceComponent: Item {
                function linkAt(x, y) { return textEdit.linkAt(x, y) }
                function copyText() { return textEdit.copyText() }
                TextEdit {
                    id: textEdit
                    objectName: "messageText"
                    // Its size from the start: the text is laid out at its final width.
                    width: textLoader.width
                    height: textLoader.height
                    enabled: false  // taps go to the cell's recogniser
                    readOnly: true
                    selectByMouse: false
                    activeFocusOnPress: false
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    color: cell.own ? Theme.chatList.textOwn : Theme.chatList.textOther
                    function linkAt(x, y) { return doc.linkAt(positionAt(x, y)) }
                    function copyText() { return doc.copyText() }
                    MessageTextDocument {
                        id: doc
                        textDocument: textEdit.textDocument
                        font: cell.model.bubbleFont
                        linkColor: cell.model.linkColorKind === "own" ? Theme.chatList.linkOwn : Theme.chatList.linkOther
                        text: cell.model.text
                    }
                }
            }
        }
        // The media item's view, or its placeholder; re-created when the item drops its views.
        Loader {
            id: mediaLoader
            objectName: "mediaView"
            anchors.fill: parent
            active: cell.model.kind === "media"
            // The view follows the row (the list reuses cells for other rows) and the item's
            // generation.
            readonly property string viewKey: active ? cell.model.fp + "/" + cell.model.viewGeneration : ""
            onViewKeyChanged: reload()
            onActiveChanged: if (!active) setSource("")
            Component.onCompleted: reload()
            function reload() {
                if (!active) return
                setSource("")
                setSource(cell.model.mediaComponent, {"mediaItem": cell.model.mediaItem})
            }
        }
    }

    // The time on its plate, the read mark.
    Rectangle {
        objectName: "timePlate"
        x: cell.g.timeBackground.x
        y: cell.g.timeBackground.y
        width: cell.g.timeBackground.width
        height: cell.g.timeBackground.height
        radius: 8
        visible: cell.model.timePlate
        color: Theme.chatList.timePlate
    }
    TextLabel {
        objectName: "timeLabel"
        x: cell.g.timeLabel.x
        y: cell.g.timeLabel.y
        width: cell.g.timeLabel.width
        height: cell.g.timeLabel.height
        text: cell.model.timeText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font: Fonts.system(12)
        color: cell.colourOf(cell.model.timeColorKind)
    }
    Image {
        objectName: "readMark"
        x: cell.g.readMark.x
        y: cell.g.readMark.y
        width: 16
        height: 16
        sourceSize: Qt.size(32, 32)
        visible: cell.model.readMarkVisible
        source: cell.model.readMarkSource
    }
    // The spinner and the resend button are made only while a row shows them.
    Loader {
        x: cell.g.activityIndicator.x
        y: cell.g.activityIndicator.y
        active: cell.model.spinnerVisible
        sourceComponent: BusyIndicator {
            objectName: "sendingSpinner"
            width: 30
            height: 30
            running: visible
        }
    }
    Loader {
        x: cell.g.resendButton.x
        y: cell.g.resendButton.y
        active: cell.model.resendVisible
        sourceComponent: Image {
            objectName: "resendButton"
            width: 20
            height: 20
            sourceSize: Qt.size(40, 40)
            source: ChatListPictures.url("messageSendFail")
            MouseArea {
                anchors.fill: parent
                onClicked: cell.listModel.resend(cell.index)
            }
        }
    }
}
