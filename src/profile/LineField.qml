import QtQuick
import IMClient.UI

// One input line of the account screens: an optional caption or icon at the left, the input with
// its placeholder, an optional visibility button for a password, and a 1-point line under it. The
// screen owns the text: edits are reported (`edited`), `text` is what the screen kept.
Item {
    id: root
    property string caption
    property real captionWidth: 115
    property string icon
    property string text
    property string placeholder
    property bool secure: false
    property bool readOnly: false
    property color textColor: Theme.black
    property string inputName: "lineInput"
    property real trailing: 0  // room kept at the right for the caller's own button
    readonly property TextInput input: input
    readonly property bool shown: eye.shown
    signal edited(string text)

    implicitHeight: 50

    Icon {
        id: leading
        visible: root.icon.length > 0
        name: root.icon
        size: 20
        x: 20
        anchors.verticalCenter: parent.verticalCenter
    }
    TextLabel {
        id: captionLabel
        objectName: "lineCaption"
        visible: root.caption.length > 0
        x: 20
        width: root.captionWidth
        anchors.verticalCenter: parent.verticalCenter
        text: root.caption
        color: Theme.black
        font: Fonts.named("Helvetica", 14)
        elide: Text.ElideRight
    }
    TextInput {
        id: input
        objectName: root.inputName
        x: captionLabel.visible ? 20 + root.captionWidth : (leading.visible ? 50 : 20)
        width: root.width - x - 20 - (eye.visible ? 44 : 0) - root.trailing
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        readOnly: root.readOnly
        color: root.textColor
        font: Fonts.named("Helvetica", 14)
        echoMode: root.secure && !eye.shown ? TextInput.Password : TextInput.Normal
        inputMethodHints: root.secure ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText : Qt.ImhNone
        // What the screen kept replaces the edit (a refused or cut edit goes back).
        onTextEdited: {
            root.edited(text)
            if (text !== root.text) text = root.text
        }
        Component.onCompleted: text = root.text
    }
    onTextChanged: if (input.text !== root.text) input.text = root.text
    TextLabel {
        objectName: "linePlaceholder"
        visible: input.text.length === 0 && input.preeditText.length === 0
        x: input.x
        width: input.width
        anchors.verticalCenter: parent.verticalCenter
        text: root.placeholder
        color: Theme.textMuted
        font: Fonts.named("Helvetica", 14)
        elide: Text.ElideRight
    }
    Item {
        id: eye
        objectName: "visibilityButton"
        property bool shown: false
        visible: root.secure
        width: 40
        height: 30
        x: root.width - 55
        anchors.verticalCenter: parent.verticalCenter
        Icon {
            anchors.centerIn: parent
            name: eye.shown ? "password_shown" : "password_hidden"
            size: 20
        }
        MouseArea {
            objectName: "visibilityArea"
            anchors.fill: parent
            onClicked: eye.shown = !eye.shown
        }
    }
    Rectangle {
        objectName: "lineSeparator"
        x: 20
        width: root.width - 40
        height: 1
        y: root.height - 1
        color: Theme.separator
    }
}
