import QtQuick
import IMClient.UI

// The back-to-top button of a scroll view: it shows once the view is scrolled further down than
// `distanceWhenShow` (0: the screen's height) and scrolls the view back to the top when tapped.
// animationType 0 rises from below the screen, 1 slides in from the right, 2 fades in.
Item {
    id: root
    property Flickable scrollView
    property real distanceWhenShow: 0
    property int animationType: 0
    // The screen: the item the button is placed in.
    readonly property real screenWidth: parent ? parent.width : 0
    readonly property real screenHeight: parent ? parent.height : 0
    readonly property real showDistance: distanceWhenShow > 0 ? distanceWhenShow : screenHeight
    readonly property bool shown: scrollView !== null && scrollView.contentY - scrollView.originY > showDistance

    width: 40
    height: 40
    x: animationType === 1 && !shown ? screenWidth : screenWidth - 50
    y: animationType === 0 && !shown ? screenHeight : screenHeight - 180
    opacity: animationType === 2 && !shown ? 0 : 1
    visible: animationType >= 0 && animationType <= 2

    Behavior on x { enabled: UiSettings.animations; NumberAnimation { duration: 500 } }
    Behavior on y { enabled: UiSettings.animations; NumberAnimation { duration: 500 } }
    Behavior on opacity { enabled: UiSettings.animations; NumberAnimation { duration: 500 } }

    // The "back_to_top" picture on a dark disc.
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.kit.scrollTop
        Icon {
            anchors.centerIn: parent
            name: "back_to_top"
            size: 24
        }
    }
    NumberAnimation {
        id: toTop
        target: root.scrollView
        property: "contentY"
        duration: UiSettings.animations ? 300 : 0
    }
    MouseArea {
        objectName: "scrollTopArea"
        anchors.fill: parent
        onClicked: {
            if (!root.scrollView) return
            if (!UiSettings.animations) {
                root.scrollView.contentY = root.scrollView.originY
                return
            }
            toTop.to = root.scrollView.originY
            toTop.restart()
        }
    }
}
