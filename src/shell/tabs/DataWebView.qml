import QtQuick
import IMClient.UI
import IMClient.Shell

// A discover web page full screen: the coloured status strip, the page under it with its thin
// progress bar, the two-part capsule at the top right and, while shown, the bottom panel.
Rectangle {
    id: root
    property DataWebViewController controller
    readonly property int statusHeight: root.controller ? root.controller.statusBarHeight : 20
    color: "white"

    Rectangle {
        objectName: "dataWebStatusStrip"
        x: 0
        y: 0
        width: root.width
        height: root.statusHeight
        color: Qt.rgba(39 / 255, 114 / 255, 245 / 255, 1)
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
        color: "#4CD964"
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
        color: "#F2FFFFFF"
        border.color: "#DDDDDD"
        border.width: 1

        TextLabel {
            anchors.centerIn: moreButton
            color: "#001227"
            font: Fonts.bold(16)
            text: "···"
        }
        Rectangle {
            x: 47
            y: 7
            width: 1
            height: 16
            color: "#DDDDDD"
        }
        Rectangle {
            anchors.centerIn: popButton
            width: 14
            height: 14
            radius: 7
            color: "transparent"
            border.color: "#001227"
            border.width: 2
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
        color: Qt.rgba(210 / 255, 210 / 255, 210 / 255, 1)

        MouseArea { anchors.fill: parent }  // taps on the panel stay off the page

        Repeater {
            model: [
                { name: "dataWebPackup", label: Tr.tr("收起"), glyph: "⌄" },
                { name: "dataWebRefresh", label: Tr.tr("刷新"), glyph: "↻" }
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
                    color: "white"
                    TextLabel {
                        anchors.centerIn: parent
                        color: Qt.rgba(66 / 255, 66 / 255, 66 / 255, 1)
                        font: Fonts.bold(24)
                        text: cell.modelData.glyph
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
                    color: Qt.rgba(66 / 255, 66 / 255, 66 / 255, 1)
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
            color: "white"
            TextLabel {
                anchors.centerIn: parent
                color: Qt.rgba(66 / 255, 66 / 255, 66 / 255, 1)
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
