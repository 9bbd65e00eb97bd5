import QtQuick
import IMClient.UI
import IMClient.Chat

// A picture: a still one fills the bubble and is cropped to it; an animated one is shown whole.
Item {
    id: root
    property QtObject mediaItem
    clip: true

    MaskedImageItem {
        objectName: "photoStill"
        anchors.fill: parent
        visible: !!root.mediaItem && !root.mediaItem.animated
        image: root.mediaItem ? root.mediaItem.image : undefined
        masked: false
        fillMode: MaskedImageItem.PreserveAspectCrop
    }
    Loader {
        anchors.fill: parent
        active: !!root.mediaItem && root.mediaItem.animated
        sourceComponent: AnimatedImage {
            objectName: "photoAnimated"
            source: root.mediaItem.animationSource
            fillMode: Image.PreserveAspectFit
            playing: root.visible
        }
    }
}
