import QtQuick
import IMClient.UI
import IMClient.Chat

// A red packet: its view is composed in C++ (panel, kind strip, icon, blessing; half opacity once
// opened) and cut to the bubble's shape.
MaskedImageItem {
    property QtObject mediaItem
    objectName: "redPacketView"
    image: mediaItem ? mediaItem.viewImage : undefined
    outgoing: mediaItem ? mediaItem.appliesMediaViewMaskAsOutgoing : true
    masked: true
    fillMode: MaskedImageItem.Stretch
    readonly property bool dimmed: mediaItem ? mediaItem.dimmed : false
}
