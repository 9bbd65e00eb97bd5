import QtQuick
import IMClient.UI

// One row of the settings screens: a white cell with its title at the left, an optional value,
// an optional chevron or switch at the right, and a line or a grey band at its bottom.
Rectangle {
    id: root
    required property string title
    property string value
    property bool chevron: false
    property bool hasSwitch: false
    property bool switchOn: false
    property bool line: true
    // A strip of the screen's background at the bottom (groups the rows).
    property real band: 0
    property color bandColor: Theme.settings.background
    property color titleColor: Theme.settings.rowTitle
    property real titleX: 20
    signal tapped()
    signal switchClicked()

    implicitWidth: 375
    implicitHeight: 50
    color: Theme.kit.row

    readonly property real cellHeight: height - band

    MouseArea {
        objectName: "rowArea"
        x: 0
        y: 0
        width: root.width
        height: root.cellHeight
        onClicked: root.tapped()
    }
    TextLabel {
        objectName: "rowTitle"
        x: root.titleX
        y: (root.cellHeight - height) / 2
        width: Math.min(implicitWidth, root.width - x - (valueLabel.text.length > 0 ? valueLabel.implicitWidth + 40 : 80))
        elide: Text.ElideRight
        text: root.title
        color: root.titleColor
        font: Fonts.named("Helvetica", 16)
    }
    TextLabel {
        id: valueLabel
        objectName: "rowValue"
        anchors.right: parent.right
        anchors.rightMargin: root.chevron ? 36 : 15
        y: (root.cellHeight - height) / 2
        width: Math.min(implicitWidth, root.width / 2)
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        text: root.value
        color: Theme.settings.rowTitle
        font: Fonts.named("Helvetica", 15)
    }
    Icon {
        objectName: "rowChevron"
        visible: root.chevron
        x: root.width - 34
        y: (root.cellHeight - height) / 2
        name: "right_arrow"
        size: 24
    }
    SettingSwitch {
        objectName: "rowSwitch"
        visible: root.hasSwitch
        x: root.width - 60
        y: (root.cellHeight - height) / 2
        on: root.switchOn
        onClicked: root.switchClicked()
    }
    Rectangle {
        objectName: "rowLine"
        visible: root.line && root.band === 0
        x: 0
        y: root.cellHeight - 1
        width: root.width
        height: 1
        color: Theme.separator
    }
    Rectangle {
        objectName: "rowBand"
        visible: root.band > 0
        x: 0
        y: root.cellHeight
        width: root.width
        height: root.band
        color: root.bandColor
    }
}
