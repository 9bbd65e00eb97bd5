import QtQuick
import IMClient.UI

// An avatar of the design's size and shape: Avatar { source: model.avatar; size: 48; round: true }.
// Round, or a square with rounded corners (`radius`, the theme's by default). The picture comes
// from the avatar provider (a user's initials or a group's mark until the picture is there).
AvatarImage {
    id: root
    required source
    property real size: Theme.avatarSide
    width: size
    height: size
}
