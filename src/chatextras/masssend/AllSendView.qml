import QtQuick
import IMClient.UI
import IMClient.Shell
import IMClient.ChatExtras

// "选择收信人": a two-title switch over the friend page and the group page, which lie side by
// side and page with a swipe, and "下一步" with the count of both choices at the bottom.
Rectangle {
    id: root
    required property AllSendViewController controller
    color: Theme.white

    Rectangle {
        id: switcher
        objectName: "pageSwitch"
        width: root.width
        height: 44
        z: 1
        color: Theme.massSend.bar
        Repeater {
            model: [Tr.tr("选择联系人"), Tr.tr("选择群组")]
            Item {
                required property int index
                required property string modelData
                objectName: "pageTitle" + index
                x: index * root.width / 2
                width: root.width / 2
                height: switcher.height
                TextLabel {
                    anchors.centerIn: parent
                    text: parent.modelData
                    color: root.controller.currentPage === parent.index ? Theme.massSend.selected : Theme.text
                    font: Fonts.system(15)
                }
                Rectangle {
                    visible: root.controller.currentPage === parent.index
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width * 0.6
                    height: 2
                    color: Theme.massSend.selected
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.controller.showVc(parent.index)
                }
            }
        }
    }
    Connections {
        target: root.controller
        function onCurrentPageChanged() {
            if (pages.currentIndex !== root.controller.currentPage) pages.currentIndex = root.controller.currentPage
        }
    }
    ListView {
        id: pages
        objectName: "pages"
        anchors.top: switcher.bottom
        anchors.bottom: bottomBar.top
        width: root.width
        clip: true
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 0
        boundsBehavior: Flickable.StopAtBounds
        interactive: true
        model: 2
        onMovementEnded: root.controller.showVc(pages.indexAt(pages.contentX + pages.width / 2, 0))
        delegate: Loader {
            id: page
            required property int index
            width: pages.width
            height: pages.height
            readonly property BaseViewController screen: index === 0 ? root.controller.friendPage
                                                                     : root.controller.groupPage
            onScreenChanged: {
                if (screen === null) setSource("")
                else setSource(screen.viewUrl, { controller: screen })
            }
            Component.onCompleted: {
                if (screen !== null) setSource(screen.viewUrl, { controller: screen })
            }
        }
    }
    Rectangle {
        id: bottomBar
        anchors.bottom: parent.bottom
        width: root.width
        height: 64
        color: Theme.massSend.bar
        Item {
            objectName: "nextButton"
            anchors.fill: parent
            TextLabel {
                anchors.centerIn: parent
                text: root.controller.nextTitle
                color: Theme.brand
                font: Fonts.system(16)
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.controller.nextAction()
            }
        }
    }
}
