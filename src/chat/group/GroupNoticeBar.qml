import QtQuick
import IMClient.UI

// The group notice line at the top of a group chat, 34 high: the notice icon, then the notice
// after nine spaces, moving when it is longer than 35 characters (intermittently, speed 0.1), else
// a centred label.
Rectangle {
    id: root
    required property string text
    required property bool marquee
    property bool moving: true
    height: 34
    color: Theme.groupChat.noticeBackground

    Icon {
        objectName: "noticeIcon"
        x: 15
        y: 7
        size: 20
        name: "affiche_info_blue_icon"
    }
    Loader {
        id: line
        x: 15 + 20 + 5
        y: 7
        width: root.width - x - (root.marquee ? 5 : 70)
        height: 20
        sourceComponent: root.marquee ? moving : still
    }
    Component {
        id: moving
        HorizonScrollTextView {
            id: scroller
            objectName: "noticeMarquee"
            text: root.text
            textColor: Theme.groupChat.noticeText
            textFont: Fonts.system(12)
            speed: 0.1
            moveDirection: 0
            moveMode: 1
            Component.onCompleted: if (root.moving) scroller.marquee.move()
            Connections {
                target: root
                function onMovingChanged() {
                    if (root.moving) scroller.marquee.move()
                    else scroller.marquee.stop()
                }
            }
        }
    }
    Component {
        id: still
        TextLabel {
            objectName: "noticeLabel"
            text: root.text
            color: Theme.groupChat.noticeText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font: Fonts.system(12)
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
    }
}
