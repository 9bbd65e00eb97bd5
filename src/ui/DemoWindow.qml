import QtQuick
import IMClient.UI

// A sample of the shared views for screenshots: two phone screens side by side, the left one with
// a conversation list (badges, marquee notice) under a warning toast, the right one with a
// confirm alert. Both overlays draw the same window's requests: the left its HUDs, the right its
// alerts.
Rectangle {
    id: root
    required property UIWindow window
    width: 750
    height: 667
    color: Theme.kit.demoBackground

    component Screen: Rectangle {
        width: 375
        height: 667
        color: Theme.background
        clip: true
    }

    component ConversationRow: Rectangle {
        id: row
        property string name
        property string last
        property string badge
        property bool muted: false
        width: 375
        height: 68
        color: Theme.kit.row
        Rectangle {
            x: 12
            y: 10
            width: 48
            height: 48
            radius: 5
            color: Theme.brand
            TextLabel {
                anchors.centerIn: parent
                color: Theme.white
                font: Fonts.bold(18)
                text: row.name.substring(0, 1)
            }
            Badge {
                x: parent.width - width / 2 - 2
                y: -height / 2 + 2
                value: row.badge
                muted: row.muted
            }
        }
        TextLabel {
            x: 72
            y: 14
            font: Fonts.system(16)
            color: Theme.text
            text: row.name
        }
        TextLabel {
            x: 72
            y: 40
            font: Fonts.system(13)
            color: Theme.textSecondary
            text: row.last
        }
        Rectangle { x: 72; y: 67; width: 303; height: 1; color: Theme.separator }
    }

    Screen {
        id: left
        Rectangle {
            id: bar
            width: parent.width
            height: 64
            color: Theme.bar.background
            TextLabel {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                color: Theme.bar.title
                font: Fonts.bold(17)
                text: Tr.tr("消息")
            }
        }
        HorizonScrollTextView {
            id: notice
            y: 70
            x: 10
            width: 355
            height: 24
            moveMode: 1
            speed: 0.1
            textFont: Fonts.system(12)
            textColor: Theme.kit.notice
            text: Tr.tr("群公告") + ": 🎉 " + Tr.tr("新消息")
        }
        Column {
            y: 100
            ConversationRow { name: "Alice 🙂"; last: Tr.tr("新消息"); badge: "5" }
            ConversationRow { name: "Bob"; last: Tr.tr("撤回一条消息"); badge: "12" }
            ConversationRow { name: "IM Team"; last: Tr.tr("群公告"); badge: "99+"; muted: true }
            ConversationRow { name: "Carol"; last: Tr.tr("知道了"); badge: "" }
        }
        ToastOverlay {
            anchors.fill: parent
            window: root.window
            windowLayer: false
        }
    }

    Screen {
        x: 375
        Rectangle {
            width: parent.width
            height: 64
            color: Theme.bar.background
            TextLabel {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                color: Theme.bar.title
                font: Fonts.bold(17)
                text: "Alice 🙂"
            }
        }
        ToastOverlay {
            anchors.fill: parent
            window: root.window
            rootLayer: false
        }
    }
}
