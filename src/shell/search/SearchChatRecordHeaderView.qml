import QtQuick
import IMClient.UI

// The header of a section of search hits: its title ("#787878", 13) on white, a line along the
// bottom from 14 points in.
Rectangle {
    id: root
    property string title
    height: 36
    color: Theme.white

    TextLabel {
        objectName: "searchSectionTitle"
        x: 15
        width: root.width - 30
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        text: root.title
        color: Theme.contactSearch.sectionHeader
        font: Fonts.system(13)
    }
    Rectangle {
        x: 14
        width: root.width - x
        anchors.bottom: parent.bottom
        height: 0.5
        color: Theme.contactSearch.separator
    }
}
