import QtQuick
import IMClient.UI
import IMClient.Chat

// A text bubble's picture: the outgoing or incoming picture stretched with its cap insets.
StretchImage {
    property bool outgoing: true
    readonly property var bubbleImage: ChatListPictures.bubble(outgoing)
    img: bubbleImage.source
    capInsets: bubbleImage
}
