import QtQuick
import IMClient.UI

// "添加好友": its own blue strip with the back button and title, the search strip, the own-ID row
// and "此用户不存在". While searching the strip shrinks to the status area and the field takes the
// search strip with "取消" beside it.
Rectangle {
    id: root
    required property var controller
    color: Theme.userInfo.finderBackground
    readonly property real statusHeight: Theme.barHeight - 44
    readonly property bool searching: root.controller.searching

    MouseArea {
        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }

    Rectangle {
        id: nav
        objectName: "finderStrip"
        width: root.width
        height: root.searching ? root.statusHeight : root.statusHeight + 44
        color: Theme.brand
        clip: true
        Behavior on height { enabled: UiSettings.animations; NumberAnimation { duration: 300 } }
        Icon {
            objectName: "finderBack"
            visible: !root.searching
            name: "back_nav"
            size: 22
            x: 8
            y: parent.height - 5 - 30 + 4
            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                onClicked: root.controller.callBack()
            }
        }
        TextLabel {
            visible: !root.searching
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height - 5 - 30
            height: 30
            verticalAlignment: Text.AlignVCenter
            text: Tr.tr("添加好友")
            color: Theme.white
            font: Fonts.system(19)
        }
    }
    Rectangle {
        id: strip
        y: nav.height
        width: root.width
        height: 50
        color: Theme.brand

        Rectangle {
            objectName: "finderSearchButton"
            visible: !root.searching
            x: 7
            y: 8
            width: parent.width - 14
            height: 34
            radius: 4
            color: Theme.white
            Row {
                anchors.centerIn: parent
                spacing: 4
                Icon { name: "contact_index_search"; size: 16; anchors.verticalCenter: parent.verticalCenter }
                TextLabel {
                    text: root.controller.placeholder
                    color: Theme.userInfo.searchHint
                    font: Fonts.system(15)
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    root.controller.clickSearchBtn()
                    input.forceActiveFocus()
                }
            }
        }
        Rectangle {
            objectName: "finderFieldBox"
            visible: root.searching
            x: 7
            y: 8
            width: parent.width - 7 - 70
            height: 34
            radius: 4
            color: Theme.white
            Icon {
                name: "contact_index_search"
                size: 14
                x: 8
                anchors.verticalCenter: parent.verticalCenter
            }
            TextInput {
                id: input
                objectName: "finderField"
                x: 30
                width: parent.width - 36
                anchors.verticalCenter: parent.verticalCenter
                clip: true
                color: Theme.userInfo.fieldText
                font: Fonts.system(16)
                Component.onCompleted: text = root.controller.input
                onTextChanged: root.controller.setInput(text)
                onAccepted: root.controller.textFieldShouldReturn()
            }
            TextLabel {
                x: 30
                anchors.verticalCenter: parent.verticalCenter
                visible: input.text.length === 0
                text: root.controller.placeholder
                color: Theme.userInfo.searchHint
                font: Fonts.system(16)
            }
        }
        TextLabel {
            objectName: "finderCancel"
            visible: root.searching
            x: parent.width - 65
            width: 60
            height: 34
            y: 8
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: Tr.tr("取消")
            color: Theme.white
            font: Fonts.system(15)
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    input.focus = false
                    root.controller.cancelSearch()
                }
            }
        }
    }
    Rectangle {
        objectName: "finderMyId"
        visible: !root.searching
        y: strip.y + strip.height
        width: root.width
        height: 40
        color: Theme.userInfo.finderBackground
        Row {
            anchors.centerIn: parent
            spacing: 5
            TextLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: root.controller.myId
                color: Theme.userInfo.name
                font: Fonts.system(12)
            }
            Icon { name: "add_contact_qrcode"; size: 16; anchors.verticalCenter: parent.verticalCenter }
        }
    }
    Rectangle {
        objectName: "finderNotFound"
        visible: root.controller.notFound
        y: strip.y + strip.height
        width: root.width
        height: 87
        color: Theme.white
        TextLabel {
            anchors.centerIn: parent
            text: Tr.tr("此用户不存在")
            color: Theme.userInfo.notFound
            font: Fonts.system(14)
        }
    }
}
