import QtQuick
import IMClient.UI

// The first-run guide: four full-screen pages, an enter button on the last one.
Rectangle {
    id: root
    signal entered()
    color: "black"

    readonly property var pictures: ["help_one.png", "help_two.png", "help_three.png", "help_four.png"]
    readonly property var tints: ["#076FFF", "#2DB84D", "#F74C31", "#8E44AD"]

    MouseArea { anchors.fill: parent }

    ListView {
        id: pages
        objectName: "guidePages"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        boundsBehavior: Flickable.StopAtBounds
        model: root.pictures.length
        delegate: Rectangle {
            id: page
            required property int index
            width: pages.width
            height: pages.height
            color: root.tints[index]
            TextLabel {
                anchors.centerIn: parent
                color: "white"
                font: Fonts.bold(40)
                text: (page.index + 1) + " / " + root.pictures.length
            }
            Rectangle {
                objectName: "guideEnterButton"
                visible: page.index === root.pictures.length - 1
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 80
                width: 140
                height: 40
                radius: 5
                color: "transparent"
                border.color: "white"
                border.width: 1
                TextLabel {
                    anchors.centerIn: parent
                    color: "white"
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
}
