import QtQuick
import IMClient.UI
import IMClient.Chat

// A file card on the bubble picture: the type icon in a circle, the name and the size.
Item {
    id: root
    property QtObject mediaItem
    readonly property bool outgoing: mediaItem ? mediaItem.appliesMediaViewMaskAsOutgoing : true
    clip: true

    ChatBubble {
        anchors.fill: parent
        outgoing: root.outgoing
    }
    Rectangle {
        id: iconBack
        x: 8 + (root.outgoing ? 0 : 6)
        y: 7
        width: 60
        height: 60
        radius: 30
        color: root.outgoing ? Theme.chatList.fileIconOwn : Theme.chatList.fileIconOther
        Image {
            objectName: "fileIcon"
            x: 10
            y: 10
            width: 40
            height: 40
            sourceSize: Qt.size(80, 80)
            source: root.mediaItem ? ChatListPictures.url(root.mediaItem.iconName) : ""
            fillMode: Image.PreserveAspectFit
        }
    }
    TextLabel {
        objectName: "fileName"
        x: 73 + (root.outgoing ? 0 : 6)
        y: 18
        width: 154 - 6
        height: 15
        text: root.mediaItem ? root.mediaItem.fileName : ""
        elide: Text.ElideMiddle
        font: Fonts.system(15)
        color: root.outgoing ? Theme.chatList.fileTextOwn : Theme.chatList.fileTextOther
    }
    TextLabel {
        objectName: "fileSize"
        x: 73 + (root.outgoing ? 0 : 6)
        y: 43
        width: 154 - 6
        height: 13
        text: root.mediaItem ? root.mediaItem.fileSizeText : ""
        elide: Text.ElideMiddle
        font: Fonts.system(13)
        color: root.outgoing ? Theme.chatList.fileSizeOwn : Theme.chatList.fileTextOther
    }
}
