import QtQuick
import IMClient.UI
import IMClient.Shell
import IMClient.Media

// The in-app web page: the page (or the plain text that is not an address) under a thin progress
// bar; for a group web-menu page also the action panel and the corner target of the back swipe,
// which sit on the window above the bars. The close, home and "..." buttons are the screen's bar
// buttons; the back swipe is the navigation view's.
Rectangle {
    id: root
    required property MX_WebViewController controller
    readonly property Item windowItem: root.Window.contentItem ? root.Window.contentItem : root
    readonly property size windowSize: Qt.size(root.Window.width, root.Window.height)
    color: Theme.webBackground

    onWindowSizeChanged: if (root.controller) root.controller.screenSize = root.windowSize

    WebPageHost {
        objectName: "webPageHost"
        anchors.fill: parent
        page: root.controller ? root.controller.webView : null
    }

    TextLabel {
        objectName: "webPlainText"
        visible: root.controller !== null && !root.controller.showsPage
        x: 15
        y: 100
        width: root.width - 30
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Theme.web.menuText
        font: Fonts.bold(15)
        text: root.controller ? root.controller.plainText : ""
    }

    Rectangle {
        id: progressBar
        objectName: "webProgressBar"
        readonly property WebProgressBar bar: root.controller ? root.controller.progressView : null
        visible: bar !== null && bar.shown
        width: root.width
        height: 1
        color: Theme.white
        Rectangle {
            objectName: "webProgress"
            height: parent.height
            width: progressBar.bar ? progressBar.width * progressBar.bar.progress : 0
            color: Theme.web.progress
            Behavior on width {
                enabled: UiSettings.animations && progressBar.bar !== null && progressBar.bar.animated
                NumberAnimation { duration: 200 }
            }
        }
    }

    // ---- on the window ----

    Item {
        id: panelLayer
        objectName: "webActionPanel"
        readonly property bool open: root.controller !== null && root.controller.panelOpen
        readonly property bool closing: root.controller !== null && root.controller.panelClosing
        readonly property real w: root.windowSize.width
        readonly property real h: root.windowSize.height
        // The panel comes in 200 points below its place and slides up.
        property bool raised: false
        onOpenChanged: {
            panelLayer.raised = false
            if (panelLayer.open) Qt.callLater(function() { panelLayer.raised = panelLayer.open })
        }
        parent: root.windowItem
        visible: open
        z: 1001
        width: w
        height: h

        Rectangle {
            objectName: "webPanelBackdrop"
            anchors.fill: parent
            color: Theme.black
            opacity: panelLayer.open && !panelLayer.closing ? 0.2 : 0
            Behavior on opacity { enabled: UiSettings.animations; NumberAnimation { duration: 300 } }
            MouseArea { anchors.fill: parent; onClicked: root.controller.exitClick() }
        }
        Rectangle {
            objectName: "webPanel"
            color: Theme.white
            x: 0
            y: panelLayer.closing ? panelLayer.h - 140 + panelLayer.w
                                  : panelLayer.raised ? panelLayer.h - 140 : panelLayer.h - 140 + 200
            width: panelLayer.w
            height: panelLayer.w - 230
            opacity: panelLayer.closing ? 0.2 : 1
            Behavior on y { enabled: UiSettings.animations; NumberAnimation { duration: 300 } }
            Behavior on opacity { enabled: UiSettings.animations; NumberAnimation { duration: 300 } }
            MouseArea { anchors.fill: parent }

            Repeater {
                model: [
                    { name: "webPanelFloat", icon: "web_float", bx: 20, by: 30, bs: 50, lx: 10, lw: 70, action: "float" },
                    { name: "webPanelRefresh", icon: "web_refresh", bx: 105, by: 33, bs: 40, lx: 100, lw: 50, action: "refresh" },
                    { name: "webPanelCopy", icon: "web_copy", bx: 185, by: 33, bs: 40, lx: 170, lw: 70, action: "copy" }
                ]
                delegate: Item {
                    id: entry
                    required property var modelData
                    Rectangle {
                        objectName: entry.modelData.name
                        x: entry.modelData.bx
                        y: entry.modelData.by
                        width: entry.modelData.bs
                        height: entry.modelData.bs
                        radius: width / 2
                        color: Theme.fieldBackground
                        Icon {
                            anchors.centerIn: parent
                            name: entry.modelData.icon
                            size: entry.modelData.bs / 2
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                if (entry.modelData.action === "float") root.controller.floatClick()
                                else if (entry.modelData.action === "refresh") root.controller.refreshClick()
                                else root.controller.copyClick()
                            }
                        }
                    }
                    TextLabel {
                        objectName: entry.modelData.name + "Label"
                        x: entry.modelData.lx
                        y: 90
                        width: entry.modelData.lw
                        height: 20
                        horizontalAlignment: Text.AlignHCenter
                        color: Theme.black
                        font: Fonts.named("Helvetica", 14)
                        text: entry.modelData.action === "float" ? (root.controller ? root.controller.floatTitle : "")
                              : entry.modelData.action === "refresh" ? Tr.tr("刷新") : Tr.tr("复制链接")
                    }
                }
            }
        }
    }

    WebFloatView {
        parent: root.windowItem
        z: 999
        view: root.controller ? root.controller.floatView : null
        visible: view !== null
    }

    Component.onCompleted: if (root.controller) root.controller.screenSize = root.windowSize
}
