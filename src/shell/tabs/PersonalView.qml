import QtQuick
import IMClient.UI
import IMClient.Shell

// The me tab: a white table header, the user's header row and the entry rows.
Rectangle {
    id: root
    required property PersonalViewController controller
    color: Theme.groupedBackground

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
                color: Theme.white
            }
            Rectangle {
                id: headerRow
                objectName: "headerRow"
                width: parent.width
                height: root.controller ? root.controller.rowHeight(0) : 145
                color: Theme.white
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
                    color: Theme.me.name
                    font: Fonts.bold(18)
                    text: root.controller ? root.controller.username : ""
                }
                Icon {
                    id: certIcon
                    objectName: "certIcon"
                    x: 100
                    y: 30
                    size: root.controller && root.controller.certified ? 16 : 0
                    visible: width > 0
                    name: "certified"
                }
                Rectangle {
                    objectName: "sexIcon"
                    x: certIcon.x + certIcon.width + 2
                    y: 30
                    width: 16
                    height: 16
                    radius: 8
                    readonly property bool boy: root.controller !== null && root.controller.sex
                    color: boy ? Theme.me.boy : Theme.me.girl
                    Icon {
                        anchors.centerIn: parent
                        size: 13
                        name: parent.boy ? "sex_male" : "sex_female"
                    }
                }
                TextLabel {
                    objectName: "userIdLabel"
                    x: 100
                    y: 75
                    width: 300
                    height: 30
                    verticalAlignment: Text.AlignVCenter
                    color: Theme.me.detail
                    font: Fonts.named("Helvetica", 15)
                    text: root.controller ? root.controller.userIdText : ""
                }
                Rectangle {
                    y: 135
                    width: headerRow.width
                    height: 5
                    color: Theme.groupedBackground
                }
                Icon {
                    objectName: "qrcodeIcon"
                    x: headerRow.width - 62
                    y: 78
                    size: 20
                    name: "qr_code"
                }
                Icon {
                    x: headerRow.width - 36
                    y: 79
                    size: 18
                    name: "row_chevron"
                }
            }
        }

        delegate: Item {
            id: entryRow
            objectName: "entryRow"
            required property int index
            required property string title
            required property string icon
            required property int rowHeight
            required property string separator
            width: table.width
            height: entryRow.rowHeight
            clip: true

            DisclosureRow {
                width: entryRow.width
                height: 50
                title: entryRow.title
                icon: entryRow.icon
                iconSize: 26
                separator: entryRow.separator === "line"
                onTapped: root.controller.didSelectRow(entryRow.index + 1)
            }
            Rectangle {
                objectName: "entryBand"
                visible: entryRow.separator === "band"
                y: 50
                width: entryRow.width
                height: 5
                color: Theme.groupedBackground
            }
        }
    }
}
