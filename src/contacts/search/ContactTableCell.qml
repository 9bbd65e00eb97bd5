import QtQuick
import IMClient.UI

// The contact row of the search results and the keyword result table: the avatar (45 points,
// 13 from the left, rounded 8), the name 13 after it (at most the width minus 150, cut at the
// end), the status tag 5 after the visible end of the name, the count and a selection mark (25
// points, 30 from the right edge; hidden unless a list shows it).
Rectangle {
    id: root
    property string avatar
    property string name
    property string statusText
    property bool statusVisible: false
    property bool statusOnline: false
    property string countText
    property bool countVisible: false
    property bool selectVisible: false
    property bool selectOn: false
    property bool showSeparator: true
    signal clicked()
    signal pressed()
    signal pressAndHold()

    height: 60
    color: tap.pressed ? Theme.contactSearch.rowSelected : Theme.white

    MouseArea {
        id: tap
        objectName: "contactRow"
        anchors.fill: parent
        onClicked: root.clicked()
        onPressed: root.pressed()
        onPressAndHold: root.pressAndHold()
    }
    Avatar {
        id: avatarView
        objectName: "contactAvatar"
        x: 13
        anchors.verticalCenter: parent.verticalCenter
        size: 45
        radius: 8
        source: root.avatar
    }
    TextLabel {
        id: nameLabel
        objectName: "contactName"
        anchors.left: avatarView.right
        anchors.leftMargin: 13
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, Math.max(0, root.width - 150))
        text: root.name
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Theme.textStrong
        font: Fonts.system(16)
    }
    Rectangle {
        objectName: "contactStatus"
        visible: root.statusVisible
        anchors.left: nameLabel.right
        anchors.leftMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        width: 29
        height: statusLabel.implicitHeight + 2
        radius: 4
        color: Theme.white
        border.width: 1
        border.color: root.statusOnline ? Theme.contactSearch.online : Theme.contactSearch.offline
        TextLabel {
            id: statusLabel
            anchors.centerIn: parent
            text: root.statusText
            color: root.statusOnline ? Theme.contactSearch.online : Theme.contactSearch.offline
            font: Fonts.system(10)
        }
    }
    Badge {
        objectName: "contactCount"
        visible: root.countVisible
        anchors.right: selectMark.visible ? selectMark.left : parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        value: root.countText
    }
    Icon {
        id: selectMark
        objectName: "contactSelect"
        visible: root.selectVisible
        anchors.right: parent.right
        anchors.rightMargin: 30
        anchors.verticalCenter: parent.verticalCenter
        size: 25
        name: root.selectOn ? "check_on" : "check_off"
    }
    Rectangle {
        visible: root.showSeparator
        x: 74
        anchors.bottom: parent.bottom
        width: parent.width - 74
        height: 1
        color: Theme.contactSearch.separator
    }
}
