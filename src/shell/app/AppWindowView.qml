import QtQuick
import IMClient.UI
import IMClient.Shell

// The application window's content: the root screen (the sign-in stack or the main tabs), the
// launch advert over it, and the window's toasts and alerts over everything, presented stacks
// included. Which root shows, and when its screens appear, is decided in C++ (AppDelegate,
// shell::RootAppearance).
Rectangle {
    id: root
    required property AppDelegate app
    width: 375
    height: 667
    color: Theme.white

    Loader {
        id: rootScreen
        objectName: "rootScreen"
        anchors.fill: parent
    }

    function reload() {
        if (root.app === null) {
            rootScreen.source = ""
        } else if (root.app.signedIn) {
            rootScreen.setSource("MainTabsView.qml", { controller: root.app.mainViewController })
        } else {
            rootScreen.setSource("NavigationView.qml", { navigation: root.app.signInNavigation })
        }
    }
    Connections {
        target: root.app
        function onRootChanged() { root.reload() }
    }
    Component.onCompleted: reload()

    Rectangle {
        objectName: "launchAdvert"
        anchors.fill: parent
        visible: root.app !== null && root.app.advert.visible
        color: Theme.black
        Image {
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            source: root.app !== null ? root.app.advert.imageUrl : ""
        }
        Rectangle {
            objectName: "launchAdvertSkip"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
            width: 72
            height: 28
            radius: 14
            color: Theme.scrim
            TextLabel {
                anchors.centerIn: parent
                color: Theme.white
                font: Fonts.system(13)
                text: Tr.tr("跳过") + " " + (root.app !== null ? root.app.advert.secondsLeft : 0)
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.app.advert.skip()
            }
        }
    }

    ToastOverlay {
        // Over the stacks presented on the window too.
        parent: root.Window.contentItem ? root.Window.contentItem : root
        z: 10000
        anchors.fill: parent
        window: root.app !== null ? root.app.window : null
    }
}
