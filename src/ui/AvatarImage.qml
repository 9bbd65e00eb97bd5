import QtQuick

// An avatar: what the avatar provider gives for `source` (the initials on the id's colour until
// the picture is there), over the placeholder colour while it loads or when there is no source.
// The source comes from C++ (AvatarImages::url), never built here.
Rectangle {
    id: root
    property string source
    radius: 8
    color: "#E6E8EB"
    clip: true

    Image {
        objectName: "avatarPicture"
        anchors.fill: parent
        visible: root.source.length > 0
        source: root.source
        sourceSize: Qt.size(Math.max(1, root.width), Math.max(1, root.height))
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
}
