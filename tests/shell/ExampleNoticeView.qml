import QtQuick
import IMClient.UI

// The view of the screen example (test_screen_example.cpp); src/ui/README.md shows it.
Rectangle {
    property var controller
    color: "#F5F6F7"

    TextLabel {
        objectName: "noticeText"
        anchors { fill: parent; margins: 16 }
        text: controller ? controller.notice : ""
        font: Fonts.system(15)
        wrapMode: Text.Wrap
    }
}
