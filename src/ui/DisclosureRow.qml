import QtQuick
import IMClient.UI

// A table row and the base of the row family (ValueRow, SwitchRow, AvatarRow, QrRow): an optional
// icon, the title, an optional detail on the right, an optional accessory before the chevron, the
// chevron and the separator under it (from the title's left edge). Taps go to `tapped`.
// DisclosureRow { icon: "tab_friend"; title: Tr.tr("新朋友"); detail: "3"; onTapped: ... }
Rectangle {
    id: root
    required property string title
    property string icon
    property string detail
    property bool chevron: true
    property bool separator: true
    property real iconSize: Theme.iconSize
    // What sits at the right before the chevron (a switch, an avatar, a picture), or nothing.
    property Component accessory: null
    property color titleColor: Theme.text
    property font titleFont: Fonts.system(16)
    property color detailColor: Theme.textSecondary
    property font detailFont: Fonts.system(14)
    property color separatorColor: Theme.separator
    // Where the title starts (after the icon, or at the margin) and the separator with it.
    property real titleX: icon.length > 0 ? Theme.margin + iconSize + 12 : Theme.margin
    property real separatorX: titleX
    signal tapped()

    implicitWidth: 375
    implicitHeight: Theme.cellHeight
    color: area.pressed ? Theme.kit.rowPressed : Theme.kit.row

    readonly property real textX: titleX
    readonly property Item accessoryItem: accessoryLoader.item

    MouseArea {
        id: area
        objectName: "disclosureArea"
        anchors.fill: parent
        onClicked: root.tapped()
    }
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
        x: root.titleX
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, detailLabel.x - x - 8)
        elide: Text.ElideRight
        text: root.title
        color: root.titleColor
        font: root.titleFont
    }
    TextLabel {
        id: detailLabel
        objectName: "disclosureDetail"
        anchors.right: accessoryLoader.item ? accessoryLoader.left : chevronIcon.visible ? chevronIcon.left : parent.right
        anchors.rightMargin: accessoryLoader.item ? 8 : chevronIcon.visible ? 2 : Theme.margin
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, root.width / 2)
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        text: root.detail
        color: root.detailColor
        font: root.detailFont
    }
    Loader {
        id: accessoryLoader
        objectName: "disclosureAccessory"
        anchors.right: chevronIcon.visible ? chevronIcon.left : parent.right
        anchors.rightMargin: chevronIcon.visible ? 4 : Theme.margin
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: root.accessory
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
        x: root.separatorX
        anchors.bottom: parent.bottom
        width: root.width - x
        height: Theme.separatorWidth
        color: root.separatorColor
    }
}
