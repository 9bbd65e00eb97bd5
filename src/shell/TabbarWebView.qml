import QtQuick
import IMClient.UI
import IMClient.Shell

// A web page in a tab: the page under a one-point progress bar, a back and a refresh button on
// the navigation bar (drawn over it, above this view), and pull-to-refresh.
Rectangle {
    id: root
    property TabbarWebViewViewController controller
    readonly property real pullThreshold: 60
    readonly property real barButtonSize: 44
    // Grouped table background.
    color: "#EFEFF4"
    clip: false

    Flickable {
        id: pull
        objectName: "webTabPull"
        anchors.fill: parent
        contentWidth: width
        contentHeight: height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (root.controller && contentY < -root.pullThreshold) root.controller.pullToRefresh()

        WebPageHost {
            objectName: "webTabPage"
            width: pull.width
            height: pull.height
            page: root.controller ? root.controller.webView : null
        }
    }

    Text {
        objectName: "webTabPullHeader"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        visible: root.controller !== null && (root.controller.refreshing || pull.contentY < 0)
        color: "#929292"
        font: Fonts.system(13)
        text: root.controller !== null && root.controller.refreshing ? Tr.tr("正在刷新数据中...")
              : pull.contentY < -root.pullThreshold ? Tr.tr("松开立即刷新") : Tr.tr("下拉可以刷新")
    }

    Rectangle {
        objectName: "webTabProgress"
        visible: root.controller !== null && root.controller.progressView.shown
        width: root.width
        height: 1
        color: "white"
        Rectangle {
            width: root.controller ? parent.width * Math.min(1, Math.max(0, root.controller.progressView.progress)) : 0
            height: parent.height
            color: "#00FF00"
            Behavior on width {
                enabled: root.controller !== null && root.controller.progressView.animated
                NumberAnimation { duration: 200 }
            }
        }
    }

    Item {
        objectName: "webTabBack"
        x: 0
        y: -root.barButtonSize
        z: 2
        width: root.barButtonSize
        height: root.barButtonSize
        Text {
            anchors.centerIn: parent
            color: "white"
            font: Fonts.bold(26)
            text: "‹"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.controller.backBtnPressed()
        }
    }
    Item {
        objectName: "webTabRefresh"
        x: root.width - width
        y: -root.barButtonSize
        z: 2
        width: root.barButtonSize
        height: root.barButtonSize
        Text {
            anchors.centerIn: parent
            color: "white"
            font: Fonts.bold(20)
            text: "↻"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.controller.reload()
        }
    }

    Component.onCompleted: {
        if (!root.controller)
            return
        root.controller.viewDidLoad()
        root.controller.viewWillAppear()
        root.controller.viewDidAppear()
    }
}
