import QtQuick
import IMClient.UI

// The one-to-one chat's title: the friend's display name (with the certification mark), and under
// it, once the friend's profile said so, "ꔷ 在线" or "ꔷ 离线". A tap opens the friend's information.
Item {
    id: root
    required property var controller

    Row {
        objectName: "talkTitleRow"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.controller.onlineText === "" ? (root.height - height) / 2 : 4
        spacing: 4
        Icon {
            objectName: "talkCertMark"
            visible: root.controller.navCertified
            name: "myqrcode_dui"
            size: 18
            anchors.verticalCenter: parent.verticalCenter
        }
        TextLabel {
            objectName: "talkTitle"
            width: Math.min(implicitWidth, root.width - 24)
            elide: Text.ElideRight
            color: Theme.bar.title
            font: Fonts.system(18)
            text: root.controller.navTitle
        }
    }
    // "ꔷ 在线": the mark is drawn as a dot (few fonts have the glyph), the rest as text.
    Row {
        objectName: "talkOnlineLine"
        readonly property string line: root.controller.onlineText
        readonly property color tint: root.controller.navLiveState === 1 ? Theme.white : Theme.contacts.offline
        visible: line !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        y: 32
        height: 10
        spacing: 3
        Rectangle {
            width: 4
            height: 4
            radius: 2
            anchors.verticalCenter: parent.verticalCenter
            color: parent.tint
            visible: parent.line.startsWith("ꔷ")
        }
        TextLabel {
            objectName: "talkOnlineText"
            anchors.verticalCenter: parent.verticalCenter
            font: Fonts.system(10)
            color: parent.tint
            text: parent.line.startsWith("ꔷ ") ? parent.line.substring(2) : parent.line
        }
    }
    MouseArea {
        objectName: "talkTitleTap"
        anchors.fill: parent
        enabled: root.controller.infoEnabled
        onClicked: root.controller.gotoFriendInfo()
    }
}
