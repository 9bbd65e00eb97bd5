import QtQuick
import IMClient.UI

// The six-cell digit entry of a pay password: rounded grey cells with a dot for each digit typed.
// It shows only how many digits stand (length); the digits go to the screen's controller through
// digitTyped and deleted, never into a text field. A tap on a cell takes the keyboard focus.
FocusScope {
    id: root
    property int length: 0
    signal digitTyped(string digit)
    signal deleted()
    implicitHeight: 45
    focus: true

    readonly property real cell: width / 6

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Backspace) {
            root.deleted()
            event.accepted = true
        } else if (event.text.length === 1 && event.text >= "0" && event.text <= "9") {
            root.digitTyped(event.text)
            event.accepted = true
        }
    }

    Repeater {
        model: 6
        Rectangle {
            objectName: "pinCell" + index
            x: index * root.cell + 6
            y: 1
            width: root.cell - 10
            height: root.cell - 10
            radius: 5
            color: Theme.redPacket.pinCell
            Rectangle {
                objectName: "pinDot" + index
                anchors.centerIn: parent
                width: 10
                height: 10
                radius: 5
                color: Theme.redPacket.pinDot
                visible: index < root.length
            }
            TapHandler { onTapped: root.forceActiveFocus() }
        }
    }
}
