import QtQuick
import IMClient.UI

// The user's nickname in one group: the heading, the explanation, the field between two rules
// (the user's own avatar at its left, a clear button while editing) and "确定". The return key
// saves too; a tap on the background closes the keyboard.
Rectangle {
    id: root
    required property var controller
    color: Theme.white

    MouseArea {
        objectName: "nicknameBackground"
        anchors.fill: parent
        onReleased: root.forceActiveFocus()
    }

    TextLabel {
        id: heading
        anchors.horizontalCenter: parent.horizontalCenter
        y: 31
        text: Tr.tr("我的群昵称")
        color: Theme.groupEdit.heading
        font: Fonts.bold(21)
    }
    TextLabel {
        id: explanation
        anchors.horizontalCenter: parent.horizontalCenter
        y: heading.y + heading.height + 19
        width: root.width - 20
        height: 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Tr.tr("请输入群内昵称，它只会在本群显示")
        color: Theme.groupEdit.heading
        font: Fonts.system(14)
    }
    Rectangle {
        id: upperLine
        x: 29
        y: explanation.y + explanation.height + 48
        width: root.width - 58
        height: 0.5
        color: Theme.groupEdit.line
    }
    Item {
        id: fieldRow
        x: 29
        y: upperLine.y + upperLine.height
        width: upperLine.width
        height: 50
        Avatar {
            objectName: "nicknameAvatar"
            anchors.verticalCenter: parent.verticalCenter
            size: 37
            radius: 5
            source: root.controller.avatar
        }
        TextInput {
            id: field
            objectName: "nicknameField"
            x: 48
            width: parent.width - 48 - (clear.visible ? 30 : 0)
            anchors.verticalCenter: parent.verticalCenter
            font: Fonts.system(15)
            color: Theme.black
            clip: true
            selectByMouse: true
            Component.onCompleted: text = root.controller.text
            onTextChanged: root.controller.editText(text, preeditText)
            onPreeditTextChanged: root.controller.editText(text, preeditText)
            Keys.onReturnPressed: root.controller.doSaveForNicknameInGroup()
            Keys.onEnterPressed: root.controller.doSaveForNicknameInGroup()
        }
        TextLabel {
            x: 48
            anchors.verticalCenter: parent.verticalCenter
            visible: field.text.length === 0 && field.preeditText.length === 0
            text: Tr.tr("输入你的群昵称")
            color: Theme.textMuted
            font: Fonts.system(15)
        }
        Icon {
            id: clear
            objectName: "nicknameClear"
            visible: field.activeFocus && field.text.length > 0
            name: "textflied_clear"
            size: 18
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                onClicked: root.controller.editText("")
            }
        }
    }
    Rectangle {
        id: lowerLine
        x: 29
        y: fieldRow.y + fieldRow.height
        width: upperLine.width
        height: 0.5
        color: Theme.groupEdit.line
    }
    Rectangle {
        objectName: "nicknameConfirm"
        anchors.horizontalCenter: parent.horizontalCenter
        y: lowerLine.y + lowerLine.height + 135
        width: 167
        height: 38
        radius: 4
        color: Theme.brand
        opacity: root.controller.saving ? 0.6 : 1
        TextLabel {
            anchors.centerIn: parent
            text: Tr.tr("确定")
            color: Theme.white
            font: Fonts.bold(15)
        }
        MouseArea {
            objectName: "nicknameConfirmArea"
            anchors.fill: parent
            enabled: !root.controller.saving
            onClicked: root.controller.doSaveForNicknameInGroup()
        }
    }

    Connections {
        target: root.controller
        function onTextChanged() {
            if (field.preeditText.length === 0 && field.text !== root.controller.text)
                field.text = root.controller.text
        }
    }
}
