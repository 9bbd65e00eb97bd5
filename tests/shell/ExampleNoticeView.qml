import QtQuick
import IMClient.UI
import IMClient.Example

// The view of the screen example (test_screen_example.cpp); src/ui/README.md shows it.
Rectangle {
    required property GroupNoticeViewController controller
    color: Theme.background

    TextLabel {
        objectName: "noticeText"
        anchors { fill: parent; margins: 16 }
        text: controller.notice
        font: Fonts.system(15)
        wrapMode: Text.Wrap
    }
}
