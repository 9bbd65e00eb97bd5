import QtQuick
import IMClient.UI

// An avatar: what the avatar provider gives for `source` (a user's initials or a group's mark on
// the id's colour until the picture is there), over the placeholder colour while it loads or when
// there is no source. The source comes from C++ (AvatarImages::url), never built here; the view
// adds only the shape it is drawn in ("&corner=", the corner radius in thousandths of the side),
// so the provider draws round or rounded pictures with clear corners.
Rectangle {
    id: root
    property string source
    property bool round: false
    radius: round ? width / 2 : Theme.avatarRadius
    color: Theme.avatarPlaceholder
    clip: true

    readonly property int corner: Math.round(1000 * Math.min(radius, width / 2) / Math.max(1, width))

    Image {
        objectName: "avatarPicture"
        anchors.fill: parent
        visible: root.source.length > 0
        source: root.source.length > 0 ? root.source + "&corner=" + root.corner : ""
        sourceSize: Qt.size(Math.max(1, root.width), Math.max(1, root.height))
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
}
