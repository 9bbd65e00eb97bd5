import QtQuick
import IMClient.UI

// The suggestion form: one text field with its placeholder and "提 交".
Rectangle {
    id: root
    required property var controller
    color: Theme.white

    Rectangle {
        objectName: "suggestField"
        x: 13
        y: 15
        width: root.width - 26
        height: 150
        color: Theme.settings.field
        TextEdit {
            id: edit
            objectName: "suggestText"
            anchors.fill: parent
            anchors.margins: 8
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font: Fonts.system(15)
            color: Theme.black
            text: root.controller.text
            onTextChanged: if (text !== root.controller.text) root.controller.text = text
        }
        TextLabel {
            objectName: "suggestPlaceholder"
            visible: edit.text.length === 0 && !edit.activeFocus
            x: 8
            y: 8
            width: parent.width - 16
            wrapMode: Text.Wrap
            text: Tr.tr("请输入您的建议与投诉")
            color: Theme.settings.hint
            font: Fonts.system(15)
        }
    }
    Rectangle {
        objectName: "submitButton"
        x: 30
        y: 220
        width: root.width - 60
        height: 35
        radius: 3
        color: submitArea.pressed || root.controller.submitting ? Theme.brandPressed : Theme.brand
        TextLabel {
            anchors.centerIn: parent
            text: Tr.tr("提 交")
            color: Theme.white
            font: Fonts.named("Helvetica", 16)
        }
        MouseArea {
            id: submitArea
            objectName: "submitArea"
            anchors.fill: parent
            onClicked: root.controller.submitClick()
        }
    }
}
