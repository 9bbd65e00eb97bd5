import QtQuick
import IMClient.UI

// A plain settings-style row: the title at the left, a right-aligned value 12 points left of the
// arrow, the arrow and a separator from the title's edge.
Rectangle {
    id: root
    required property string title
    property string info
    signal tapped()

    implicitWidth: 375
    implicitHeight: Theme.cellHeight
    color: area.pressed ? Theme.kit.rowPressed : Theme.userInfo.card

    TextLabel {
        objectName: "userCellTitle"
        x: 20
        width: arrow.x - 12 - 140 - x - 8
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        text: root.title
        color: Theme.userInfo.title
        font: Fonts.system(15)
    }
    TextLabel {
        objectName: "userCellInfo"
        width: 140
        x: arrow.x - 12 - width
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        text: root.info
        color: Theme.userInfo.value
        font: Fonts.system(15)
    }
    Icon {
        id: arrow
        name: "common_list_view_right_arrow_small"
        size: 16
        x: root.width - 12 - width
        anchors.verticalCenter: parent.verticalCenter
    }
    Rectangle {
        x: 20
        width: root.width - 20
        height: 1
        anchors.bottom: parent.bottom
        color: Theme.userInfo.rowLine
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
