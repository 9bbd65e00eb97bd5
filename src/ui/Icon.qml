import QtQuick
import IMClient.UI

// A picture of the icon set by image name (Icons.qml): Icon { name: "row_chevron" }. It is as
// big as `size`; `color` defaults to the table's colour. An unknown name draws nothing.
Text {
    id: root
    property string name
    property real size: Theme.iconSize
    width: size
    height: size
    color: Icons.colour(name)
    text: Icons.glyph(name)
    textFormat: Text.PlainText
    font.family: Icons.family
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
