import QtQuick
import QtQuick.Controls
import IMClient.UI
import IMClient.Moments

// The publish screen: the text box, the picture grid (tiles placed where the controller says;
// a 0.15 s hold lifts a picture, moving the finger moves it, lifting drops it) and the position
// row, over which the picture-source sheet opens.
Rectangle {
    id: root
    required property PublishViewController1 controller
    color: Theme.white

    Connections {
        target: root.controller
        function onEndEditing() { root.forceActiveFocus() }
        function onTextChanged() {
            if (field.text !== root.controller.text && !field.inputMethodComposing) {
                field.text = root.controller.text
                field.cursorPosition = field.length
            }
        }
    }
    // The page scrolls when the grid and the position row do not fit.
    Flickable {
        id: page
        objectName: "publishPage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: positionRow.y + positionRow.height + 20
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        // A touch outside the controls ends editing.
        TapHandler { onTapped: root.forceActiveFocus() }

        Rectangle {
            objectName: "inputBox"
            x: 10; y: 20
            width: root.width - 20; height: 120
            radius: 5
            color: Theme.white
            border.color: Theme.separator
            Flickable {
                anchors { fill: parent; margins: 4 }
                contentHeight: field.implicitHeight
                clip: true
                TextArea.flickable: TextArea {
                    id: field
                    objectName: "textField"
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: Fonts.system(16)
                    color: Theme.black
                    placeholderText: Tr.tr("这一刻的想法...")
                    placeholderTextColor: Theme.textMuted
                    background: null
                    onTextChanged: root.controller.textEdited(text, inputMethodComposing)
                    onInputMethodComposingChanged: root.controller.textEdited(text, inputMethodComposing)
                }
            }
        }

        Rectangle {
            id: grid
            objectName: "pictureGrid"
            x: 10; y: 150
            width: root.width - 20
            height: root.controller.gridHeight
            color: Theme.moments.gridBackground
            onWidthChanged: root.controller.setGridWidth(width)
            Component.onCompleted: root.controller.setGridWidth(width)

            Repeater {
                model: root.controller.tiles
                delegate: Item {
                    required property var modelData
                    required property int index
                    objectName: modelData.add ? "addTile" : "tile" + index
                    x: modelData.x; y: modelData.y
                    width: modelData.side; height: modelData.side
                    visible: !modelData.lifted
                    Rectangle {
                        anchors.fill: parent
                        visible: modelData.add
                        color: Theme.white
                        border.color: Theme.separator
                        Icon { anchors.centerIn: parent; name: "img_add"; size: parent.width / 3 }
                    }
                    Loader {
                        anchors.fill: parent
                        active: !modelData.add
                        sourceComponent: Item {
                            AnimatedImageView { anchors.fill: parent; image: modelData.image }
                            Item {
                                width: 25; height: 25
                                Rectangle { anchors.centerIn: parent; width: 18; height: 18; radius: 9; color: Theme.white }
                                Icon { anchors.centerIn: parent; name: "img_delete"; size: 25 }
                            }
                        }
                    }
                }
            }
            AnimatedImageView {
                objectName: "liftedTile"
                visible: root.controller.dragging
                x: root.controller.dragFrame.x; y: root.controller.dragFrame.y
                width: root.controller.dragFrame.width; height: root.controller.dragFrame.height
                opacity: 0.7
                image: root.controller.dragImage
                z: 2
            }
            MouseArea {
                id: touch
                objectName: "gridTouch"
                property bool held: false
                anchors.fill: parent
                pressAndHoldInterval: 150
                onPressed: held = false
                onPressAndHold: (mouse) => {
                    held = root.controller.holdGrid(mouse.x, mouse.y)
                    preventStealing = held
                }
                onPositionChanged: (mouse) => { if (held) root.controller.dragGrid(mouse.x, mouse.y) }
                onReleased: if (held) { held = false; preventStealing = false; root.controller.releaseGrid() }
                onCanceled: if (held) { held = false; preventStealing = false; root.controller.releaseGrid() }
                onClicked: (mouse) => { if (!held) { root.forceActiveFocus(); root.controller.tapGrid(mouse.x, mouse.y) } }
            }
        }

        Item {
            id: positionRow
            objectName: "positionRow"
            x: 0; y: grid.y + grid.height
            width: root.width; height: 90
            Rectangle { x: 10; y: 8; width: parent.width - 20; height: 0.5; color: Theme.separator }
            Icon { x: 20; y: (parent.height - size) / 2; name: "friend_address"; size: 22 }
            TextLabel {
                objectName: "positionLabel"
                x: 52; width: parent.width - 52 - 44; height: parent.height
                verticalAlignment: Text.AlignVCenter
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                text: root.controller.positionText
                font: Fonts.named("Helvetica", 16)
                color: Theme.textStrong
            }
            Icon { x: parent.width - 34; y: (parent.height - size) / 2; name: "right_arrow"; size: 20 }
            Rectangle { x: 10; y: parent.height - 8; width: parent.width - 20; height: 0.5; color: Theme.separator }
            TapHandler { onTapped: root.controller.openPosition() }
        }
    }

    FriendCircleAlertView {
        objectName: "sourceSheet"
        anchors.fill: parent
        type: 1
        open: root.controller.sourceSheetShown
        onAlbum: root.controller.chooseAlbum()
        onCamera: root.controller.chooseCamera()
        onDismissed: root.controller.dismissSourceSheet()
    }
}
