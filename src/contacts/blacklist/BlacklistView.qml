import QtQuick
import IMClient.UI
import IMClient.Contacts

// The blacklist: one row per blacklisted user (avatar, name, tick at the right); a tap anywhere on
// a row ticks it. The "移除" button is the bar's.
Rectangle {
    id: root
    required property BlacklistViewController controller
    color: Theme.contactSearch.blacklistBackground

    ListView {
        objectName: "blacklistRows"
        width: root.width
        height: Math.max(0, root.height - 70)
        clip: true
        model: root.controller.rows
        delegate: Rectangle {
            id: row
            required property int index
            required property string nickname
            required property string avatar
            required property bool ticked
            width: ListView.view.width
            height: 60
            color: Theme.white
            MouseArea {
                objectName: "blacklistRow"
                anchors.fill: parent
                onClicked: root.controller.chooseClick(row.index)
            }
            Avatar {
                x: 20
                y: 10
                size: 40
                source: row.avatar
            }
            TextLabel {
                x: 85
                y: 15
                width: Math.min(300, row.width - 85 - 60)
                height: 30
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: row.nickname
                color: Theme.black
                font: Fonts.named("Helvetica", 16)
            }
            Icon {
                objectName: "blacklistTick"
                x: row.width - 50
                y: 17
                size: 26
                name: row.ticked ? "blacklist_on" : "blacklist_off"
            }
            Rectangle {
                x: 30
                y: 59
                width: row.width - 30
                height: 1
                color: Theme.contactSearch.line
            }
        }
    }
}
