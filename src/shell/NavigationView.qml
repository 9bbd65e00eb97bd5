import QtQuick
import IMClient.UI
import IMClient.Shell

// One navigation stack: the bar with the top screen's title (and the back button on pushed
// screens) over the top screen's view, which gets the screen as its "controller".
Item {
    id: root
    property NavigationController navigation
    readonly property BaseViewController screen: root.navigation ? root.navigation.topViewController : null

    Rectangle {
        id: bar
        objectName: "navigationBar"
        visible: !(root.navigation && root.navigation.navigationBarHidden)
        width: root.width
        height: 64
        color: "#076FFF"
        TextLabel {
            objectName: "navigationTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            color: "white"
            font: Fonts.system(18)
            text: root.screen ? root.screen.title : ""
        }
        Item {
            objectName: "navigationBack"
            visible: root.screen !== null && root.screen.hasBackButton && root.navigation.depth > 1
            x: 0
            y: 20
            width: 44
            height: 44
            TextLabel {
                anchors.centerIn: parent
                color: "white"
                font: Fonts.bold(26)
                text: "‹"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.screen.backBtnPressed()
            }
        }
    }

    Loader {
        id: content
        objectName: "screenLoader"
        anchors.top: bar.visible ? bar.bottom : parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    function reload() {
        if (root.screen === null) {
            content.source = ""
            return
        }
        content.setSource(root.screen.viewUrl, { controller: root.screen })
    }
    onScreenChanged: reload()
    Component.onCompleted: reload()
}
