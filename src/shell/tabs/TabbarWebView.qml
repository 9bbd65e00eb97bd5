import QtQuick
import IMClient.UI
import IMClient.Shell

// A web page in a tab: the page under a one-point progress bar, and pull-to-refresh. The back and
// refresh buttons are the screen's bar buttons.
Rectangle {
    id: root
    required property TabbarWebViewViewController controller
    readonly property real pullThreshold: 60
    // Grouped table background.
    color: Theme.webBackground

    WebPageHost {
        id: host
        objectName: "webTabPage"
        anchors.fill: parent
        page: root.controller ? root.controller.webView : null
    }

    // The pull is watched without taking the pointer from the page: a downward drag that starts
    // while the page is scrolled to its top and ends beyond the threshold reloads it.
    readonly property bool pageAtTop: {
        const item = host.shown
        return !item || item.scrollPosition === undefined || item.scrollPosition.y <= 0
    }
    property real pulled: 0
    Item {
        objectName: "webTabPull"
        anchors.fill: parent
        z: 1
        PointHandler {
            id: pullPoint
            property bool armed: false
            onActiveChanged: {
                if (active) {
                    armed = root.pageAtTop
                    root.pulled = 0
                    return
                }
                if (armed && root.pulled > root.pullThreshold && root.controller)
                    root.controller.pullToRefresh()
                armed = false
                root.pulled = 0
            }
            onTranslationChanged: if (armed) root.pulled = Math.max(0, translation.y)
        }
    }

    Rectangle {
        objectName: "webTabPullHeader"
        visible: root.controller !== null && (root.controller.refreshing || root.pulled > 0)
        z: 1
        width: root.width
        height: 40
        color: Theme.webBackground
        TextLabel {
            objectName: "webTabPullHeaderText"
            anchors.centerIn: parent
            color: Theme.web.pullText
            font: Fonts.system(13)
            text: root.controller !== null && root.controller.refreshing ? Tr.tr("正在刷新数据中...")
                  : root.pulled > root.pullThreshold ? Tr.tr("松开立即刷新") : Tr.tr("下拉可以刷新")
        }
    }

    Rectangle {
        objectName: "webTabProgress"
        visible: root.controller !== null && root.controller.progressView.shown
        width: root.width
        height: 1
        color: Theme.white
        Rectangle {
            width: root.controller ? parent.width * Math.min(1, Math.max(0, root.controller.progressView.progress)) : 0
            height: parent.height
            color: Theme.web.progress
            Behavior on width {
                enabled: root.controller !== null && root.controller.progressView.animated
                NumberAnimation { duration: 200 }
            }
        }
    }
}
