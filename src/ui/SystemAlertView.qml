import QtQuick
import IMClient.UI

// A platform-style alert (UIAlertController in C++): title, message and its buttons, side by side
// when there are two, stacked otherwise. Each tap goes to the alert object, which decides whether
// the alert closes.
Rectangle {
    id: root
    required property UIAlertController alert

    color: Theme.alert.systemScrim
    MouseArea { anchors.fill: parent }

    Rectangle {
        id: box
        objectName: "systemAlertBox"
        width: 270
        height: texts.height + actions.height
        anchors.centerIn: parent
        radius: 13
        color: Theme.alert.systemBox
        clip: true

        Column {
            id: texts
            width: parent.width
            topPadding: 20
            bottomPadding: 20
            spacing: 4
            TextLabel {
                objectName: "systemAlertTitle"
                visible: root.alert.title.length > 0
                width: parent.width - 32
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.alert.title
                color: Theme.black
                font: Fonts.bold(17)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            TextLabel {
                objectName: "systemAlertMessage"
                visible: root.alert.message.length > 0
                width: parent.width - 32
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.alert.message
                color: Theme.black
                font: Fonts.system(13)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
        // Placed by hand rather than by a Grid, so that a button added later puts the others in
        // place at once.
        Item {
            id: actions
            anchors.top: texts.bottom
            width: parent.width
            readonly property bool sideBySide: root.alert.actions.count === 2
            height: sideBySide ? 44 : root.alert.actions.count * 44
            Repeater {
                model: root.alert.actions
                delegate: Rectangle {
                    id: button
                    required property string title
                    required property int style
                    required property int index
                    objectName: "alertAction" + index
                    x: actions.sideBySide ? button.index * actions.width / 2 : 0
                    y: actions.sideBySide ? 0 : button.index * 44
                    width: actions.sideBySide ? actions.width / 2 : actions.width
                    height: 44
                    color: area.pressed ? Theme.alert.systemPressed : "transparent"
                    Rectangle { width: parent.width; height: 1; color: Theme.alert.systemLine }
                    Rectangle {
                        visible: actions.sideBySide && button.index === 1
                        width: 1
                        height: parent.height
                        color: Theme.alert.systemLine
                    }
                    TextLabel {
                        anchors.centerIn: parent
                        text: button.title
                        color: button.style === 2 ? Theme.danger : Theme.systemBlue
                        font: button.style === 1 ? Fonts.bold(17) : Fonts.system(17)
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        onClicked: root.alert.tapAction(button.index)
                    }
                }
            }
        }
    }
}
