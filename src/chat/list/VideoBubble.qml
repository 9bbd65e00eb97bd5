import QtQuick
import IMClient.UI
import IMClient.Chat

// A video: its preview cut to the bubble's shape, the play icon centred less the tail.
Item {
    id: root
    property QtObject mediaItem
    clip: true

    MaskedImageItem {
        objectName: "videoPreview"
        anchors.fill: parent
        image: root.mediaItem ? root.mediaItem.image : undefined
        outgoing: root.mediaItem ? root.mediaItem.appliesMediaViewMaskAsOutgoing : true
        fillColor: Theme.chatList.bubbleLightGray
        masked: true
        fillMode: MaskedImageItem.PreserveAspectCrop
    }
    Image {
        objectName: "videoPlayIcon"
        x: root.mediaItem ? root.mediaItem.playIconX * root.width / Math.max(1, root.mediaItem.mediaViewDisplaySize.width) : 0
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        sourceSize: Qt.size(80, 80)
        visible: root.mediaItem ? root.mediaItem.playIconVisible : false
        source: ChatListPictures.url("chat_short_video_preview_play_icon")
    }
}
