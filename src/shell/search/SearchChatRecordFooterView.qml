import QtQuick
import IMClient.UI

// The "more" footer of a section of search hits: the search mark and the title in the brand
// colour on white, over an 8-point strip of the list's background; a tap anywhere opens the rest.
Rectangle {
    id: root
    property string title
    signal clicked()
    height: 48
    color: Theme.white

    Icon {
        id: mark
        x: 18
        y: 13
        name: "search_footer_icon"
        size: 14
    }
    TextLabel {
        objectName: "searchFooterTitle"
        anchors.left: mark.right
        anchors.leftMargin: 13
        anchors.right: parent.right
        anchors.rightMargin: 15
        height: 40
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: root.title
        color: Theme.brand
        font: Fonts.system(12)
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: root.width
        height: 8
        color: Theme.contactSearch.resultBackground
    }
    MouseArea {
        objectName: "searchFooterTap"
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
