import QtQuick
import IMClient.UI
import IMClient.Shell

// The discover tab: one row per entry, the overlay that covers the list while the capsule is
// expanded, and the capsule at the right edge that reopens the minimised page.
Rectangle {
    id: root
    required property FindingsViewController controller
    readonly property int capsuleInset: root.controller ? root.controller.capsuleInset : 0
    readonly property bool covered: root.controller !== null && root.controller.isShow
    color: Theme.discover.background
    clip: true  // the hidden parts of the capsule lie beyond the right edge and take no taps

    ListView {
        id: list
        objectName: "findingsList"
        anchors.fill: parent
        clip: true
        model: root.controller ? root.controller.dataList : []
        Rectangle { anchors.fill: parent; z: -1; color: Theme.discover.rowPressed }
        delegate: Item {
            id: row
            required property int index
            required property string modelData
            width: ListView.view.width
            height: 50 + 9  // the row and its section footer

            DisclosureRow {
                objectName: "findingsRow" + row.index
                width: row.width
                height: 50
                title: row.modelData
                icon: root.controller ? (root.controller.iconList[row.index] || "") : ""
                separator: false
                onTapped: root.controller.selectRow(row.index)
            }
        }
    }

    Rectangle {
        objectName: "findingsOverlay"
        x: root.covered ? 0 : root.width
        y: 0
        width: root.width
        height: root.height
        color: Theme.white
        opacity: 0.9
        MouseArea { anchors.fill: parent }  // keeps taps from reaching the list
    }

    Rectangle {
        id: capsule
        objectName: "findingsCapsule"
        x: root.width - root.capsuleInset
        y: root.height / 2
        width: 156
        height: 36
        radius: 15
        clip: true
        color: Theme.white
        Behavior on x {
            enabled: UiSettings.animations && root.controller !== null && root.controller.capsuleAnimated
            NumberAnimation { duration: 1000 }
        }

        Rectangle {
            id: openButton
            objectName: "capsuleOpen"
            x: 10
            y: 5
            width: 26
            height: 26
            radius: 13
            color: Theme.brand
            Icon { anchors.centerIn: parent; size: 20; name: "capsule_open" }
            MouseArea { anchors.fill: parent; onClicked: root.controller.recoverBtnCilck() }
        }
        TextLabel {
            objectName: "capsuleTitle"
            x: openButton.x + openButton.width
            y: 5
            width: 84
            height: 20
            leftPadding: 4
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: Theme.textStrong
            font: Fonts.named("Helvetica", 14)
            text: root.controller ? root.controller.capsuleTitle : ""
            MouseArea { anchors.fill: parent; onClicked: root.controller.recoverBtnCilck() }
        }
        Rectangle {
            objectName: "capsuleClose"
            x: capsule.width - 36
            y: 4
            width: 26
            height: 26
            radius: 13
            color: Theme.discover.closeBackground
            Icon { anchors.centerIn: parent; size: 16; name: "capsule_close" }
            MouseArea { anchors.fill: parent; onClicked: root.controller.closeBtnCilck() }
        }
    }
}
