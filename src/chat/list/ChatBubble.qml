import QtQuick
import IMClient.Chat

// A text bubble's picture: the outgoing or incoming nine-patch with its cap insets.
BorderImage {
    property bool outgoing: true
    readonly property var bubbleImage: ChatListPictures.bubble(outgoing)
    source: bubbleImage.source
    border.top: bubbleImage.top
    border.left: bubbleImage.left
    border.bottom: bubbleImage.bottom
    border.right: bubbleImage.right
    horizontalTileMode: BorderImage.Stretch
    verticalTileMode: BorderImage.Stretch
}
