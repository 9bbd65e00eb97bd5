import QtQuick
import IMClient.UI

// A row of the user information screen's first section: the title at the left, a right-aligned
// detail 20 points inside the right edge (clear of the chevron when there is one) and a line at
// the bottom from the title's edge.
Rectangle {
    id: root
    required property string title
    property string detail
    property bool detailShown: true
    property bool chevron: false
    signal tapped()

    implicitWidth: 375
    implicitHeight: 50
    color: Theme.userInfo.card

    readonly property real contentRight: chevron ? width - 34 : width

    TextLabel {
        objectName: "infoTitle"
        x: 20
        width: root.detailShown ? 130 : root.width - 100
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        color: Theme.userInfo.title
        font: Fonts.named("Helvetica", 16)
        elide: Text.ElideRight
    }
    TextLabel {
        objectName: "infoDetail"
        visible: root.detailShown
        width: root.contentRight - 20 - 150
        x: root.contentRight - 20 - width
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        text: root.detail
        color: Theme.userInfo.value
        font: Fonts.named("Helvetica", 15)
        elide: Text.ElideRight
    }
    Icon {
        visible: root.chevron
        name: "row_chevron"
        size: 22
        x: root.width - 30
        anchors.verticalCenter: parent.verticalCenter
    }
    Rectangle {
        x: 20
        width: root.width - 20
        height: 1
        anchors.bottom: parent.bottom
        color: Theme.userInfo.line
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
