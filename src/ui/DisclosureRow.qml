import QtQuick
import IMClient.UI

// A table row that opens something: an optional icon, the title, an optional detail on the right,
// the chevron and the separator under it (from the title's left edge). Taps go to `tapped`.
// DisclosureRow { icon: "tab_friend"; title: Tr.tr("新朋友"); detail: "3"; onTapped: ... }
Rectangle {
    id: root
    required property string title
    property string icon
    property string detail
    property bool chevron: true
    property bool separator: true
    property real iconSize: Theme.iconSize
    signal tapped()

    implicitWidth: 375
    implicitHeight: Theme.cellHeight
    color: area.pressed ? Theme.kit.rowPressed : Theme.kit.row

    readonly property real textX: icon.length > 0 ? Theme.margin + iconSize + 12 : Theme.margin

    Icon {
        objectName: "disclosureIcon"
        visible: root.icon.length > 0
        x: Theme.margin
        anchors.verticalCenter: parent.verticalCenter
        name: root.icon
        size: root.iconSize
    }
    TextLabel {
        objectName: "disclosureTitle"
        x: root.textX
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, detailLabel.x - x - 8)
        elide: Text.ElideRight
        text: root.title
        color: Theme.text
        font: Fonts.system(16)
    }
    TextLabel {
        id: detailLabel
        objectName: "disclosureDetail"
        anchors.right: chevronIcon.visible ? chevronIcon.left : parent.right
        anchors.rightMargin: chevronIcon.visible ? 2 : Theme.margin
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, root.width / 2)
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        text: root.detail
        color: Theme.textSecondary
        font: Fonts.system(14)
    }
    Icon {
        id: chevronIcon
        objectName: "disclosureChevron"
        visible: root.chevron
        anchors.right: parent.right
        anchors.rightMargin: Theme.margin - 6
        anchors.verticalCenter: parent.verticalCenter
        name: "row_chevron"
        size: 22
    }
    Rectangle {
        objectName: "disclosureSeparator"
        visible: root.separator
        x: root.textX
        anchors.bottom: parent.bottom
        width: root.width - x
        height: Theme.separatorWidth
        color: Theme.separator
    }
    MouseArea {
        id: area
        objectName: "disclosureArea"
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
