import QtQuick
import IMClient.UI

// A user found by a keyword: the avatar (50 points), the nickname over a second line, a sex badge
// after the second line, a status badge and the arrow at the right.
Rectangle {
    id: root
    property string avatar
    property string nickname
    property string content
    property bool male: true
    property string sexText
    property string statusText
    signal clicked()

    height: 70
    color: tap.pressed ? Theme.contactSearch.rowSelected : Theme.white

    MouseArea {
        id: tap
        anchors.fill: parent
        onClicked: root.clicked()
    }
    Avatar {
        id: viewAvatar
        objectName: "resultAvatar"
        x: 15
        anchors.verticalCenter: parent.verticalCenter
        size: 50
        source: root.avatar
    }
    TextLabel {
        id: viewNikcName
        objectName: "resultNickname"
        anchors.left: viewAvatar.right
        anchors.leftMargin: 13
        anchors.right: arrow.left
        anchors.rightMargin: 8
        y: viewAvatar.y
        height: viewAvatar.height * 0.6
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: root.nickname
        color: Theme.contactSearch.resultName
        font: Fonts.system(16)
    }
    TextLabel {
        id: viewContent
        objectName: "resultContent"
        anchors.left: viewNikcName.left
        anchors.top: viewNikcName.bottom
        height: viewAvatar.height * 0.4
        width: Math.min(implicitWidth, root.width - x - 120)
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: root.content
        color: Theme.contactSearch.resultContent
        font: Fonts.system(12)
    }
    Rectangle {
        id: viewSex
        objectName: "resultSex"
        anchors.left: viewContent.right
        anchors.leftMargin: 3
        anchors.verticalCenter: viewContent.verticalCenter
        width: 30
        height: 14
        radius: 3
        color: Theme.contactSearch.sexBadge
        Row {
            anchors.centerIn: parent
            spacing: 2
            Icon {
                size: 10
                name: root.male ? "sex_male" : "sex_female"
            }
            TextLabel {
                text: root.sexText
                color: Theme.white
                font: Fonts.system(10)
            }
        }
    }
    Rectangle {
        objectName: "resultStatus"
        anchors.left: viewSex.right
        anchors.leftMargin: 3
        anchors.verticalCenter: viewContent.verticalCenter
        visible: root.statusText.length > 0
        width: 30
        height: 14
        radius: 3
        color: Theme.white
        border.width: 1
        border.color: Theme.contactSearch.online
        TextLabel {
            anchors.centerIn: parent
            text: root.statusText
            color: Theme.contactSearch.online
            font: Fonts.system(10)
        }
    }
    Icon {
        id: arrow
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        size: 15
        name: "common_list_view_right_arrow"
    }
}
