import QtQuick
import IMClient.UI

// The one overlay that draws a window's toasts, HUDs, guide pages and alerts. Put it over the
// root screen. The two layers can be split: `rootLayer` holds the HUDs of the root view (a
// modal screen placed above this overlay is not covered), `windowLayer` the global HUD, text
// toasts, guide pages and alerts.
Item {
    id: root
    required property UIWindow window
    property bool rootLayer: true
    property bool windowLayer: true

    readonly property Toast toast: window ? window.toast : null

    // While a HUD covers the view, no tap reaches the screen under it.
    MouseArea {
        objectName: "toastBlocker"
        anchors.fill: parent
        visible: root.toast !== null && root.toast.blocking
    }

    Repeater {
        model: root.toast
        delegate: HudBox {
            required property var model
            width: root.width
            height: root.height
            image: model.image
            text: model.text
            visible: model.onWindow ? root.windowLayer : root.rootLayer
        }
    }

    GuideView {
        objectName: "guideView"
        anchors.fill: parent
        visible: root.windowLayer && root.toast !== null && root.toast.guideVisible
        onEntered: root.toast.enterFromGuide()
    }

    Repeater {
        model: root.windowLayer && root.window ? root.window.alerts : null
        delegate: Loader {
            id: alertLoader
            required property QtObject alert
            required property string type
            width: root.width
            height: root.height
            Component.onCompleted: {
                const file = alertLoader.type === "confirm" ? "ConfirmAlertBox.qml" : "SystemAlertView.qml"
                alertLoader.setSource(file, { alert: alertLoader.alert })
            }
        }
    }
}
