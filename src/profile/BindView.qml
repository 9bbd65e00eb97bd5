import QtQuick
import IMClient.UI

// Binding one identity: the input with its placeholder and "绑定" (inactive while saving).
Rectangle {
    id: root
    required property BindViewController controller
    color: Theme.settings.background

    MouseArea {
        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }
    LineField {
        objectName: "bindField"
        inputName: "bindInput"
        y: 30
        width: root.width
        placeholder: root.controller.placeholder
        text: root.controller.text
        onEdited: t => root.controller.text = t
    }
    Rectangle {
        objectName: "bindButton"
        x: 20
        y: 150
        width: root.width - 40
        height: 35
        radius: 3
        opacity: root.controller.saving ? 0.6 : 1
        color: bindArea.pressed ? Theme.brandPressed : Theme.brand
        TextLabel {
            anchors.centerIn: parent
            text: Tr.tr("绑定")
            color: Theme.white
            font: Fonts.named("Helvetica", 15)
        }
        MouseArea {
            id: bindArea
            objectName: "bindArea"
            anchors.fill: parent
            enabled: !root.controller.saving
            onClicked: root.controller.bindClick()
        }
    }
}
