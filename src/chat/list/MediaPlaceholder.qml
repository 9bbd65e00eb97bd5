import QtQuick
import QtQuick.Controls
import IMClient.UI
import IMClient.Chat

// The busy plate of a media item whose view cannot be built yet: the kit's light grey in the
// bubble's shape, a spinner at its centre; it takes no touches.
Item {
    id: root
    property QtObject mediaItem

    MaskedImageItem {
        anchors.fill: parent
        fillColor: Theme.chatList.bubbleLightGray
        outgoing: root.mediaItem ? root.mediaItem.appliesMediaViewMaskAsOutgoing : true
        masked: true
    }
    BusyIndicator {
        objectName: "mediaPlaceholderSpinner"
        anchors.centerIn: parent
        width: 30
        height: 30
        running: root.visible
    }
    Component.onCompleted: if (mediaItem) mediaItem.markPlaceholderBuilt()
}
