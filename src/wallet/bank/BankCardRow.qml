import QtQuick
import IMClient.UI

// A bank card in a list: the bank's icon (its name while the picture loads), the mask and the
// last four digits, an optional action on the right and the line under it.
Rectangle {
    id: root
    property string icon
    property string bankName
    property string lastFour
    property string actionTitle
    signal action()
    signal tapped()
    height: 90
    color: Theme.white

    Rectangle {
        x: 20; y: 10
        width: 126; height: 36
        radius: 5
        clip: true
        color: Theme.walletHome.table
        Row {
            anchors.centerIn: parent
            spacing: 4
            visible: picture.status !== Image.Ready
            Icon { name: "combo"; size: 20; anchors.verticalCenter: parent.verticalCenter }
            TextLabel { text: root.bankName; font: Fonts.system(12); color: Theme.text; anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 96); elide: Text.ElideRight }
        }
        Image {
            id: picture
            anchors.fill: parent
            source: root.icon.indexOf("http") === 0 ? root.icon : ""
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
    }
    Row {
        x: 20; y: 50
        spacing: 12
        TextLabel { text: "****  ****  ****"; font: Fonts.system(24); color: Theme.black }
        TextLabel { objectName: "cardLastFour"; text: root.lastFour; font: Fonts.system(24); color: Theme.black }
    }
    Rectangle {
        visible: root.actionTitle.length > 0
        objectName: "cardAction"
        anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
        width: 50; height: 35
        radius: 5
        color: Theme.walletHome.buttonOn
        TextLabel { anchors.centerIn: parent; text: root.actionTitle; font: Fonts.system(14); color: Theme.white }
        TapHandler { onTapped: root.action() }
    }
    Rectangle { x: 30; anchors.bottom: parent.bottom; width: parent.width - 30; height: 1; color: Theme.separator }
    TapHandler { onTapped: root.tapped() }
}
