import QtQuick
import IMClient.UI
import IMClient.Shell

// A discover web page full screen: the coloured status strip, the page under it with its thin
// progress bar, the two-part capsule at the top right and, while shown, the bottom panel.
Rectangle {
    id: root
    required property DataWebViewController controller
    readonly property int statusHeight: root.controller ? root.controller.statusBarHeight : 20
    color: Theme.white

    Rectangle {
        objectName: "dataWebStatusStrip"
        x: 0
        y: 0
        width: root.width
        height: root.statusHeight
        color: Theme.web.statusStrip
    }

    WebPageHost {
        objectName: "dataWebPage"
        x: 0
        y: root.statusHeight
        width: root.width
        height: root.height - root.statusHeight
        page: root.controller ? root.controller.webView : null
    }

    Rectangle {
        objectName: "dataWebProgress"
        readonly property WebProgressBar bar: root.controller ? root.controller.progressBar : null
        visible: bar !== null && bar.shown && bar.progress > 0 && bar.progress < 1
        x: 0
        y: root.statusHeight
        width: root.width * (bar ? bar.progress : 0)
        height: 1
        color: Theme.web.pageProgress
    }

    Rectangle {
        id: capsule
        objectName: "dataWebCapsule"
        x: root.width - 26 - width
        y: root.controller ? root.controller.capsuleTop(root.height) : 40
        width: 94
        height: 30
        radius: 15
        clip: true
        color: Theme.discover.capsule
        border.color: Theme.discover.capsuleBorder
        border.width: 1

        Icon {
            anchors.centerIn: moreButton
            size: 20
            name: "page_more"
        }
        Rectangle {
            x: 47
            y: 7
            width: 1
            height: 16
            color: Theme.discover.capsuleBorder
        }
        Icon {
            anchors.centerIn: popButton
            size: 18
            name: "page_close"
        }
        MouseArea {
            id: moreButton
            objectName: "dataWebMore"
            x: 0
            y: 5
            width: 45
            height: 20
            onClicked: root.controller.moreBtnCilck()
        }
        MouseArea {
            id: popButton
            objectName: "dataWebClose"
            x: 49
            y: 5
            width: 45
            height: 20
            onClicked: root.controller.popBtnCilck()
        }
    }

    Rectangle {
        id: panel
        objectName: "dataWebPanel"
        visible: root.controller !== null && root.controller.bottomViewShown
        x: 0
        width: root.width
        height: 230
        y: root.height - height - (root.controller ? root.controller.panelBottomInset(root.height) : 0)
        color: Theme.web.panel

        MouseArea { anchors.fill: parent }  // taps on the panel stay off the page

        Repeater {
            model: [
                { name: "dataWebPackup", label: Tr.tr("收起"), image: "page_packup" },
                { name: "dataWebRefresh", label: Tr.tr("刷新"), image: "page_refresh" }
            ]
            delegate: Item {
                id: cell
                required property int index
                required property var modelData
                x: root.controller ? root.controller.panelColumnX(root.width, cell.index) : 0
                y: 0
                width: 56
                height: 150

                Rectangle {
                    objectName: cell.modelData.name
                    y: 62
                    width: 56
                    height: 56
                    radius: 12
                    color: Theme.white
                    Icon {
                        anchors.centerIn: parent
                        size: 28
                        name: cell.modelData.image
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: cell.index === 0 ? root.controller.packupBtnCilck() : root.controller.refreshBtnCilck()
                    }
                }
                TextLabel {
                    y: 120
                    width: 56
                    height: 30
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: Theme.web.panelText
                    font: Fonts.named("Helvetica", 14)
                    text: cell.modelData.label
                }
            }
        }

        Rectangle {
            objectName: "dataWebCancel"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 38
            color: Theme.white
            TextLabel {
                anchors.centerIn: parent
                color: Theme.web.panelText
                font: Fonts.system(16)
                text: Tr.tr("取消")
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.controller.cencalBtnCilck()
            }
        }
    }
}
