import QtQuick
import IMClient.UI

// The first-run guide: four full-screen pages, each a picture of the icon set on a soft disc over
// the page's tint, the page dots under them and the enter button on the last page. The picture
// is centred in the space above the button, so the two never overlap, whatever the height.
Rectangle {
    id: root
    signal entered()
    color: Theme.black

    readonly property var pictures: ["guide_chat", "guide_contacts", "guide_discover", "guide_secure"]
    readonly property real buttonBottom: 80
    readonly property real buttonHeight: 40
    readonly property alias currentIndex: pages.currentIndex

    MouseArea { anchors.fill: parent }

    ListView {
        id: pages
        objectName: "guidePages"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        boundsBehavior: Flickable.StopAtBounds
        highlightMoveDuration: UiSettings.animations ? 250 : 0
        model: root.pictures.length
        delegate: Rectangle {
            id: page
            required property int index
            width: pages.width
            height: pages.height
            color: Theme.guideTints[index % Theme.guideTints.length]

            // The space above the button and the dots.
            Item {
                id: stage
                width: parent.width
                height: parent.height - root.buttonBottom - root.buttonHeight - 24
                Rectangle {
                    objectName: "guidePicture"
                    readonly property real side: Math.max(40, Math.min(stage.width * 0.6, stage.height - 40))
                    anchors.centerIn: parent
                    width: side
                    height: side
                    radius: side / 2
                    color: Theme.kit.guideDisc
                    Icon {
                        anchors.centerIn: parent
                        name: root.pictures[page.index]
                        size: parent.side * 0.55
                    }
                }
            }
            Rectangle {
                objectName: "guideEnterButton"
                visible: page.index === root.pictures.length - 1
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: root.buttonBottom
                width: 140
                height: root.buttonHeight
                radius: 5
                color: "transparent"
                border.color: Theme.kit.guideText
                border.width: 1
                TextLabel {
                    anchors.centerIn: parent
                    color: Theme.kit.guideText
                    font: Fonts.system(16)
                    text: Tr.tr("点击进入")
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.entered()
                }
            }
        }
    }
    Row {
        objectName: "guideDots"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        spacing: 8
        Repeater {
            model: root.pictures.length
            delegate: Rectangle {
                required property int index
                width: 8
                height: 8
                radius: 4
                color: Theme.kit.guideText
                opacity: index === pages.currentIndex ? 1 : 0.4
            }
        }
    }
}
