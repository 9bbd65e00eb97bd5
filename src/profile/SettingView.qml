import QtQuick
import IMClient.UI

// The settings list: seven rows, the cache size on the cache row, the sign-out button under the
// list, the sign-out sheet and the account-deletion dialog.
Rectangle {
    id: root
    required property var controller
    color: Theme.groupedBackground

    Flickable {
        objectName: "settingTable"
        x: 0
        y: 0
        width: root.width
        height: root.height - 74
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: parent.width
            Repeater {
                model: root.controller.rows
                SettingsRow {
                    objectName: "settingRow" + index
                    required property var modelData
                    required property int index
                    width: column.width
                    height: modelData.height + (modelData.band ? 10 : 0)
                    band: modelData.band ? 10 : 0
                    bandColor: Theme.groupedBackground
                    title: Tr.tr(modelData.key) + (modelData.suffixKey.length > 0 ? Tr.tr(modelData.suffixKey) : "")
                    titleColor: Theme.settings.title
                    value: modelData.cache ? root.controller.cacheSize : ""
                    chevron: true
                    onTapped: root.controller.didSelectRow(index)
                }
            }
        }
    }

    Rectangle {
        objectName: "logoutButton"
        x: 10
        width: root.width - 20
        height: 44
        y: root.height - 54
        radius: 3
        color: logoutArea.pressed ? Theme.brandPressed : Theme.brand
        TextLabel {
            anchors.centerIn: parent
            text: Tr.tr("退出登录")
            color: Theme.white
            font: Fonts.system(17)
        }
        MouseArea {
            id: logoutArea
            objectName: "logoutArea"
            anchors.fill: parent
            onClicked: root.controller.gooutLogin()
        }
    }

    ActionSheet {
        objectName: "logoutSheet"
        anchors.fill: parent
        open: root.controller.sheetOpen
        title: Tr.tr("退出后将不会收到此账号的离线消息通知。")
        actions: [{"title": Tr.tr("确认退出"), "destructive": true}]
        onChosen: root.controller.confirmLogout()
        onCancelled: root.controller.cancelSheet()
    }

    // The account-deletion dialog (no row opens it).
    Rectangle {
        objectName: "deletionScrim"
        anchors.fill: parent
        visible: root.controller.deletionOpen
        color: Theme.scrim
        MouseArea { anchors.fill: parent }
        Rectangle {
            objectName: "deletionPanel"
            width: 313
            height: 157
            anchors.centerIn: parent
            radius: 4
            color: Theme.white
            TextLabel {
                y: 14
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Tr.tr("友情提示")
                color: Theme.settings.dialogTitle
                font: Fonts.named("Helvetica-Bold", 18)
            }
            TextLabel {
                x: 20
                y: 46
                width: parent.width - 40
                height: 60
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                text: Tr.tr("一旦注销,所有与账号有关的信息都将被删除,确认注销吗？")
                color: Theme.settings.dialogText
                font: Fonts.system(15)
            }
            Rectangle { x: 0; y: 110; width: parent.width; height: 0.5; color: Theme.settings.dialogLine }
            Rectangle { x: 156; y: 111; width: 0.5; height: 46; color: Theme.settings.dialogLine }
            TextButton {
                objectName: "deletionConfirm"
                x: 0
                y: 111
                width: 156
                height: 46
                title: Tr.tr("确认")
                titleColor: Theme.brand
                fontSize: 16
                onClicked: root.controller.donelClick()
            }
            TextButton {
                objectName: "deletionCancel"
                x: 157
                y: 111
                width: 156
                height: 46
                title: Tr.tr("取消")
                titleColor: Theme.settings.dialogTitle
                fontSize: 16
                onClicked: root.controller.closeDialog()
            }
        }
    }
}
