import QtQuick
import IMClient.UI
import IMClient.Shell

// The me tab: a white table header, the user's header row and the entry rows. Pictures that the
// application does not ship yet show as neutral placeholders.
Rectangle {
    id: root
    property PersonalViewController controller
    color: "#F6F6F6"

    ListView {
        id: table
        objectName: "personalTable"
        x: 0
        y: 0
        width: root.width
        height: root.height - 70
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.controller ? root.controller.entries : null

        header: Column {
            width: table.width
            Rectangle {
                objectName: "tableHeaderView"
                width: parent.width
                height: 70
                color: "#FFFFFF"
            }
            Rectangle {
                id: headerRow
                objectName: "headerRow"
                width: parent.width
                height: root.controller ? root.controller.rowHeight(0) : 145
                color: "#FFFFFF"
                clip: true

                MouseArea {
                    objectName: "headerRowArea"
                    anchors.fill: parent
                    onClicked: root.controller.didSelectRow(0)
                }
                AvatarImage {
                    objectName: "avatar"
                    x: 20
                    y: 30
                    width: 70
                    height: 70
                    radius: 5
                    source: root.controller ? root.controller.avatarSource : ""
                    MouseArea {
                        objectName: "avatarArea"
                        anchors.fill: parent
                        onClicked: root.controller.fingerTappedUserAvatar()
                    }
                }
                TextLabel {
                    objectName: "nickname"
                    x: 100
                    y: 52
                    width: headerRow.width - 140
                    wrapMode: Text.Wrap
                    color: "#080808"
                    font: Fonts.bold(18)
                    text: root.controller ? root.controller.username : ""
                }
                Rectangle {
                    id: certIcon
                    objectName: "certIcon"
                    x: 100
                    y: 30
                    width: root.controller && root.controller.certified ? 16 : 0
                    height: width
                    radius: width / 2
                    visible: width > 0
                    color: "#076FFF"
                    TextLabel {
                        anchors.centerIn: parent
                        color: "#FFFFFF"
                        font: Fonts.bold(10)
                        text: "✓"
                    }
                }
                Rectangle {
                    objectName: "sexIcon"
                    x: certIcon.x + certIcon.width + 2
                    y: 30
                    width: 16
                    height: 16
                    radius: 8
                    readonly property bool boy: root.controller !== null && root.controller.sex
                    color: boy ? "#4A90E2" : "#F36C9A"
                    TextLabel {
                        anchors.centerIn: parent
                        color: "#FFFFFF"
                        font: Fonts.bold(11)
                        text: parent.boy ? "♂" : "♀"
                    }
                }
                TextLabel {
                    objectName: "userIdLabel"
                    x: 100
                    y: 75
                    width: 300
                    height: 30
                    verticalAlignment: Text.AlignVCenter
                    color: "#787878"
                    font: Fonts.named("Helvetica", 15)
                    text: root.controller ? root.controller.userIdText : ""
                }
                Rectangle {
                    y: 135
                    width: headerRow.width
                    height: 5
                    color: "#F6F6F6"
                }
                Rectangle {
                    objectName: "qrcodeIcon"
                    x: headerRow.width - 60
                    y: 80
                    width: 16
                    height: 16
                    radius: 2
                    color: "#C8C8C8"
                }
                TextLabel {
                    x: headerRow.width - 30
                    y: 82
                    width: 6
                    height: 14
                    verticalAlignment: Text.AlignVCenter
                    color: "#B4B4B4"
                    font: Fonts.system(18)
                    text: "›"
                }
            }
        }

        delegate: Rectangle {
            id: entryRow
            objectName: "entryRow"
            required property int index
            required property string title
            required property string icon
            required property int rowHeight
            required property string separator
            width: table.width
            height: entryRow.rowHeight
            color: "#FFFFFF"
            clip: true

            MouseArea {
                anchors.fill: parent
                onClicked: root.controller.didSelectRow(entryRow.index + 1)
            }
            Rectangle {
                objectName: "entryIcon"
                x: 20
                y: 11
                width: 26
                height: 26
                radius: 6
                color: "#076FFF"
                TextLabel {
                    anchors.centerIn: parent
                    color: "#FFFFFF"
                    font: Fonts.bold(13)
                    text: entryRow.title.substring(0, 1)
                }
            }
            TextLabel {
                x: entryRow.width - 30
                y: 15
                width: 6
                height: 14
                verticalAlignment: Text.AlignVCenter
                color: "#B4B4B4"
                font: Fonts.system(18)
                text: "›"
            }
            TextLabel {
                objectName: "entryTitle"
                x: 60
                y: 9
                width: 300
                height: 30
                verticalAlignment: Text.AlignVCenter
                color: "#0B0B0B"
                font: Fonts.named("Helvetica", 16)
                text: entryRow.title
            }
            Rectangle {
                objectName: "entryBand"
                visible: entryRow.separator === "band"
                y: 50
                width: entryRow.width
                height: 5
                color: "#F6F6F6"
            }
            Rectangle {
                objectName: "entryLine"
                visible: entryRow.separator === "line"
                x: 60
                y: 49
                width: entryRow.width
                height: 1
                color: "#EEEEEE"
            }
        }
    }
}
