import QtQuick
import IMClient.UI

// The remark editor: "设置备注", the field (at most 200 units, cut once composition ends), the hint
// and "完成". A tap on the background closes the keyboard.
Rectangle {
    id: root
    required property var controller
    color: Theme.userInfo.card

    MouseArea {
        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }

    TextLabel {
        id: caption
        x: 29
        y: 16
        text: Tr.tr("设置备注")
        color: Theme.userInfo.caption
        font: Fonts.system(13)
    }
    Rectangle {
        id: field
        objectName: "remarkFieldBox"
        x: 29
        y: caption.y + caption.height + 2
        width: root.width - 58
        height: 51
        radius: 7
        color: Theme.userInfo.field
        clip: true

        TextInput {
            id: input
            objectName: "remarkField"
            x: 14
            width: parent.width - 14 - (clear.visible ? 40 : 14)
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.userInfo.fieldText
            font: Fonts.system(15)
            clip: true
            selectByMouse: true
            Component.onCompleted: text = root.controller.remark
            onTextChanged: root.controller.editRemark(text, inputMethodComposing)
            onInputMethodComposingChanged: if (!inputMethodComposing) root.controller.editRemark(text, false)
            // What the screen kept (cut to the limit, or cleared) goes back into the field.
            Connections {
                target: root.controller
                function onRemarkChanged() {
                    if (!input.inputMethodComposing && input.text !== root.controller.remark)
                        input.text = root.controller.remark
                }
            }
        }
        TextLabel {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            visible: input.text.length === 0
            text: Tr.tr("输入备注")
            color: Theme.textMuted
            font: Fonts.system(15)
        }
        Icon {
            id: clear
            objectName: "remarkClear"
            visible: input.activeFocus && input.text.length > 0
            name: "textflied_clear"
            size: 20
            x: parent.width - 34
            anchors.verticalCenter: parent.verticalCenter
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                onClicked: root.controller.clearTextFlied()
            }
        }
    }
    TextLabel {
        id: hint
        x: 29
        y: field.y + field.height + 5
        height: 30
        verticalAlignment: Text.AlignVCenter
        text: Tr.tr("备注最长可以输入200个字")
        color: Theme.userInfo.caption
        font: Fonts.system(13)
    }
    Rectangle {
        objectName: "remarkDone"
        x: 20
        y: field.y + field.height + 154
        width: root.width - 40
        height: 44
        radius: 22
        color: root.controller.busy ? Theme.userInfo.disabled : Theme.brand
        TextLabel {
            anchors.centerIn: parent
            text: Tr.tr("完成")
            color: Theme.white
            font: Fonts.system(16)
        }
        MouseArea {
            objectName: "remarkDoneArea"
            anchors.fill: parent
            enabled: !root.controller.busy
            onClicked: root.controller.doSave()
        }
    }
}
