import QtQuick
import IMClient.UI

// A screen's view for the navigation tests: a long list to scroll, a field to type into, a button
// at the left edge and the screen's title.
Rectangle {
    id: root
    property QtObject controller
    color: "white"

    Flickable {
        objectName: "probeList"
        anchors.fill: parent
        contentHeight: 3000
        Column {
            Repeater {
                model: 60
                delegate: Rectangle {
                    required property int index
                    width: root.width
                    height: 50
                    color: index % 2 ? "#F0F0F0" : "white"
                }
            }
        }
    }
    TextInput {
        objectName: "probeField"
        x: 20
        y: 20
        width: root.width - 40
        height: 30
    }
    // A button at the left edge, where the back swipe starts.
    property int edgeTaps: 0
    MouseArea {
        objectName: "probeEdgeButton"
        x: 0
        y: 200
        width: 40
        height: 60
        onClicked: root.edgeTaps += 1
    }
    TextLabel {
        objectName: "probeTitle"
        anchors.centerIn: parent
        text: root.controller ? root.controller.title : ""
    }
}
