import QtQuick

// A stretchable picture: its cap regions (capInsets top, left, bottom, right, in points) keep
// their size and the middle stretches over the item (not tiled). As a button's background, bind
// `img` to the button's state.
BorderImage {
    property url img
    property var capInsets: ({ top: 0, left: 0, bottom: 0, right: 0 })
    source: img
    border.top: capInsets.top
    border.left: capInsets.left
    border.bottom: capInsets.bottom
    border.right: capInsets.right
    horizontalTileMode: BorderImage.Stretch
    verticalTileMode: BorderImage.Stretch
}
