import QtQuick
import IMClient.UI

// One line of plain text pieces, the searched ones in `highlightColor`: `segments` is a list of
// {"text", "hit"} made in C++ (ChatRecordCell.h, highlightSegments). Cut at the label's width.
Item {
    id: root
    property var segments: []
    property color color: Theme.textStrong
    property color highlightColor: Theme.contactSearch.highlight
    property font font: Fonts.system(16)
    implicitHeight: line.implicitHeight
    implicitWidth: line.implicitWidth
    clip: true

    Row {
        id: line
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: root.segments
            TextLabel {
                required property var modelData
                text: modelData.text
                color: modelData.hit ? root.highlightColor : root.color
                font: root.font
            }
        }
    }
}
