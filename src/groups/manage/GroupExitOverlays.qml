import QtQuick
import IMClient.UI

// Over the whole window (GroupExitFooterView puts it there): the leave sheet (its question,
// "确认退群", "取消") and the dissolve dialog (313 x 152 on a 55 % black shade, no close button;
// "确认" and "取消").
Item {
    id: root
    required property var footer
    z: 30
    visible: footer && (footer.exitSheetOpen || footer.dissolveDialogOpen)

    ActionSheet {
        objectName: "exitGroupSheet"
        anchors.fill: parent
        open: root.footer && root.footer.exitSheetOpen
        title: Tr.tr("一旦退群，与此群有关的聊天记录会同时被删除。")
        actions: [{ title: Tr.tr("确认退群"), destructive: true }]
        onChosen: root.footer.confirmExit()
        onCancelled: root.footer.cancelExit()
    }

    PopupCard {
        objectName: "dissolveDialog"
        anchors.fill: parent
        open: root.footer && root.footer.dissolveDialogOpen
        showsClose: false
        cardWidth: 313
        cardHeight: 152
        onClosed: root.footer.closeDialog()

        Rectangle {
            anchors.fill: parent
            radius: 4
            color: Theme.white
            TextLabel {
                y: 14
                anchors.horizontalCenter: parent.horizontalCenter
                text: Tr.tr("友情提示")
                color: Theme.groupManage.dialogTitle
                font: Fonts.named("Helvetica-Bold", 18)
            }
            TextLabel {
                objectName: "dissolveMessage"
                y: 51
                x: 15
                width: parent.width - 30
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: Tr.tr("一旦解散,所有与此群有关的记录都会删除,确认解散吗？")
                color: Theme.groupManage.dialogMessage
                font: Fonts.system(15)
            }
            Rectangle {
                y: 105
                width: parent.width
                height: 0.5
                color: Theme.groupManage.dialogLine
            }
            Rectangle {
                x: 156
                y: 105
                width: 0.5
                height: 47
                color: Theme.groupManage.dialogLine
            }
            Item {
                objectName: "dissolveConfirm"
                y: 106
                width: 156
                height: 46
                TextLabel {
                    anchors.centerIn: parent
                    text: Tr.tr("确认")
                    color: Theme.brand
                    font: Fonts.named("Helvetica", 16)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.footer.donelClick()
                }
            }
            Item {
                objectName: "dissolveCancel"
                x: 157
                y: 106
                width: 156
                height: 46
                TextLabel {
                    anchors.centerIn: parent
                    text: Tr.tr("取消")
                    color: Theme.groupManage.dialogTitle
                    font: Fonts.named("Helvetica", 16)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.footer.closeDialog()
                }
            }
        }
    }
}
